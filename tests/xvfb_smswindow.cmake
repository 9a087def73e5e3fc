# The SMS window in a real X server: two recipients, a conversation's balloons and the progress
# pop-up of a send. Leaves a screenshot in the build folder.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_smswindow xvfb/xvfb_smswindow.cpp)
target_link_libraries(xvfb_smswindow PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_smswindow xvfb/xvfb_smswindow.cpp)
target_compile_definitions(xvfb_smswindow PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_smswindow
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_smswindow>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_smswindow PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
