# The fake adb client, a program of its own that tests install as vellumar_helper in their ADBDIR.
add_executable(fakeadb fakes/fakeadb_main.cpp)
target_link_libraries(fakeadb PRIVATE Qt5::Core)
add_dependencies(marlo_testsupport fakeadb)
target_compile_definitions(marlo_testsupport PUBLIC MARLO_FAKEADB_PROGRAM="$<TARGET_FILE:fakeadb>")
