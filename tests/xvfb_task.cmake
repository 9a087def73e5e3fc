# The task list of the main window in a real X server: tasks in every state reported by the main
# window, the band opened with a click, the done tab, the download folder's button and a tile's
# deletion carried through the main window and the task manager. Leaves screenshots in the build
# folder.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_task xvfb/xvfb_task.cpp)
target_link_libraries(xvfb_task PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_task xvfb/xvfb_task.cpp)
target_compile_definitions(xvfb_task PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_task
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_task>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_task PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
