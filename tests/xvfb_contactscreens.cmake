# The contact screen's road once more in a real X server, photographing the contact page with its
# detail pane, the call-log page and the contact editor.
target_compile_definitions(tst_contactscreenroad PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_contactscreens
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:tst_contactscreenroad>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_contactscreens PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 180)
endif()
