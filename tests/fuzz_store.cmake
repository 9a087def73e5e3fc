# The JSON text escaping of the local queries' answers: always strict JSON, always the same text back.
marlo_add_fuzzer(fuzz_jsontext SOURCES store/jsontext.cpp app/core/jsontext.cpp RUNS 30000)
