# The agent reply reading: unescaping, the JSON reader, every reading form and the SMS replies.
marlo_add_fuzzer(fuzz_replies SOURCES app/core/agenttext.cpp agent/reply/jsonreader.cpp agent/reply/replyforms.cpp
                                      agent/reply/smsreplyreading.cpp RUNS 60000)
