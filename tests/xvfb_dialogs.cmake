# The confirmation box and a tip pop-up in a real X server: they show over the main window with
# their frame, texts and buttons drawn. Leaves screenshots in the build folder.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_dialogs xvfb/xvfb_dialogs.cpp)
target_link_libraries(xvfb_dialogs PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_dialogs xvfb/xvfb_dialogs.cpp)
target_compile_definitions(xvfb_dialogs PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_dialogs
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_dialogs>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_dialogs PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
