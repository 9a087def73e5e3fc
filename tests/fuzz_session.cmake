# The web replies the main window reads itself: driver searches and unknown-device reports.
marlo_add_fuzzer(fuzz_webreplies SOURCES app/webreplies.cpp app/core/agenttext.cpp agent/reply/jsonreader.cpp RUNS 30000)
