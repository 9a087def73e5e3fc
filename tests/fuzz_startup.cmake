# The start-up pages' reply reading and the texts built from it.
marlo_add_fuzzer(fuzz_startupreplies SOURCES app/core/agenttext.cpp agent/reply/jsonreader.cpp agent/reply/replyforms.cpp
                                             agent/reply/startupreading.cpp app/core/jsontext.cpp RUNS 20000)
