# The settings window, the close prompt and the driver step of a phone this user may not open, in a
# real X server, with a screenshot of each.
add_executable(xvfb_settings xvfb/xvfb_settings.cpp)
target_link_libraries(xvfb_settings PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_settings xvfb/xvfb_settings.cpp)
target_compile_definitions(xvfb_settings PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_settings
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_settings>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_settings PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
