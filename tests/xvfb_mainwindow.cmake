# The main window in a real X server (Xvfb, xcb platform): it opens frameless, shaped and centred,
# renders its QML, maximises and restores. Leaves a screenshot in the build folder.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_mainwindow xvfb/xvfb_mainwindow.cpp)
target_link_libraries(xvfb_mainwindow PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_mainwindow xvfb/xvfb_mainwindow.cpp)
target_compile_definitions(xvfb_mainwindow PRIVATE
    MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_mainwindow
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_mainwindow>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_mainwindow PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
else()
  message(STATUS "xvfb-run not found: the real-window check of the main window is not registered")
endif()
