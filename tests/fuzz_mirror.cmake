# The table-pull readers of the phone's mirror.
marlo_add_fuzzer(fuzz_mirrorrows SOURCES store/processors/mirrorrows.cpp app/core/agenttext.cpp agent/reply/jsonreader.cpp
                                         agent/reply/replyforms.cpp RUNS 30000)
