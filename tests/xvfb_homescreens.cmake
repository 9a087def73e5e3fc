# The home page in a real X server: no device, a plugged-in phone listed, the connect click reaching
# the device manager, the connecting view, the connected page, a failed agent set-up and the USB
# debugging guide. Leaves a screenshot of each state in the build folder.
add_executable(xvfb_homescreens xvfb/xvfb_homescreens.cpp)
target_link_libraries(xvfb_homescreens PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_homescreens xvfb/xvfb_homescreens.cpp)
target_compile_definitions(xvfb_homescreens PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_homescreens
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_homescreens>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_homescreens PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
