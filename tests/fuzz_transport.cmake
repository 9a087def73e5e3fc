# The agent transport's pure framing: the reply-complete check, the push framer and the escaping.
marlo_add_fuzzer(fuzz_transport SOURCES agent/request/agentwire.cpp app/core/agenttext.cpp RUNS 10000)
