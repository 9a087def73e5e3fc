# The bulk channel's stream processors, fed arbitrary streams cut into arbitrary reads.
marlo_add_fuzzer(fuzz_bulkstream SOURCES agent/request/bulkstream.cpp agent/request/bulkchannel.cpp RUNS 10000)
