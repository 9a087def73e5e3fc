# The adb device-list reader and the USB name readers never crash and keep their contracts.
marlo_add_fuzzer(fuzz_adbdevicelist SOURCES device/adbdevicelist.cpp device/usbids.cpp RUNS 100000)
