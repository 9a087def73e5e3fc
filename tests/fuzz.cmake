# libFuzzer targets, built with Debian's clang beside the main (gcc) build.
# marlo_add_fuzzer(<name> SOURCES <files relative to the source tree>... [RUNS <n>])
# builds <name>.cpp of the calling folder with the given program sources and adds a short run of it
# to CTest, starting from the corpus in tests/fixtures/fuzz/<name>.
# The sources must need nothing but QtCore (pure parsing code).

find_program(MARLO_CLANGXX clang++)
set(_marlo_fuzz_default OFF)
if(MARLO_CLANGXX)
  execute_process(COMMAND "${MARLO_CLANGXX}" -print-file-name=libclang_rt.fuzzer-x86_64.a
                  OUTPUT_VARIABLE _fuzz_rt OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_fuzz_rt AND EXISTS "${_fuzz_rt}")
    set(_marlo_fuzz_default ON)
  endif()
endif()
option(MARLO_FUZZ "Build the libFuzzer targets and run each briefly in the tests" ${_marlo_fuzz_default})

function(marlo_add_fuzzer name)
  if(NOT MARLO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(FZ "" "RUNS" "SOURCES" ${ARGN})
  if(NOT FZ_RUNS)
    set(FZ_RUNS 200000)
  endif()
  get_target_property(_qt_includes Qt5::Core INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(_qt_lib Qt5::Core IMPORTED_LOCATION_RELEASE)
  if(NOT _qt_lib)
    get_target_property(_qt_lib Qt5::Core LOCATION)
  endif()
  set(_flags -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
             -DQT_NO_DEBUG_OUTPUT)
  foreach(_inc IN LISTS _qt_includes)
    list(APPEND _flags "-isystem" "${_inc}")
  endforeach()
  list(APPEND _flags "-I${CMAKE_SOURCE_DIR}" "-I${MARLO_GENERATED_DIR}")
  # /usr/include is searched anyway; naming it with -isystem breaks the C++ headers' include_next.
  if(NOT RAPIDJSON_INCLUDE_DIR STREQUAL "/usr/include")
    list(APPEND _flags "-isystem" "${RAPIDJSON_INCLUDE_DIR}")
  endif()
  set(_sources "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp")
  foreach(_src IN LISTS FZ_SOURCES)
    list(APPEND _sources "${CMAKE_SOURCE_DIR}/${_src}")
  endforeach()
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  add_custom_command(OUTPUT "${_out}"
    COMMAND "${MARLO_CLANGXX}" ${_flags} ${_sources} "${_qt_lib}" -o "${_out}"
    DEPENDS ${_sources}
    COMMENT "Building fuzzer ${name} with clang"
    VERBATIM)
  add_custom_target(build_${name} ALL DEPENDS "${_out}")
  add_dependencies(build_${name} marlo_core)   # the generated command codes
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
  add_test(NAME ${name}
           COMMAND "${_out}" -runs=${FZ_RUNS} -max_len=4096 -seed=1
                   "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus" "${MARLO_TEST_FIXTURES_DIR}/fuzz/${name}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
                       "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1" TIMEOUT 300)
endfunction()
