# The message page in a real X server with the fake phone: the conversations, a single and a multi
# conversation with its recipients. Leaves a screenshot of each in the build folder.
add_executable(xvfb_messagescreen xvfb/xvfb_messagescreen.cpp)
target_link_libraries(xvfb_messagescreen PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_messagescreen xvfb/xvfb_messagescreen.cpp)
target_compile_definitions(xvfb_messagescreen PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_messagescreen
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_messagescreen>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_messagescreen PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
