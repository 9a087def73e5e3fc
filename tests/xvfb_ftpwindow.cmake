# The FTP manager window in a real X server, both trees filled from a real FTP server and the PC's
# files. Leaves a screenshot in the build folder.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_ftpwindow xvfb/xvfb_ftpwindow.cpp)
target_link_libraries(xvfb_ftpwindow PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_ftpwindow xvfb/xvfb_ftpwindow.cpp)
target_compile_definitions(xvfb_ftpwindow PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_ftpwindow
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_ftpwindow>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_ftpwindow PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
