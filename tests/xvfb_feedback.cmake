# The feedback window in a real X server against the fake log service: the letter opens, posts,
# refuses empty forms, stays open on failures and closes when the feedback was taken.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_feedback xvfb/xvfb_feedback.cpp)
target_link_libraries(xvfb_feedback PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_feedback xvfb/xvfb_feedback.cpp)
target_compile_definitions(xvfb_feedback PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_feedback
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_feedback>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_feedback PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
