# The music page in a real X server: the song list with a playing row and the player panel, then
# the export progress pop-up over it. Leaves a screenshot of each in the build folder.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_musicscreens xvfb/xvfb_musicscreens.cpp)
target_link_libraries(xvfb_musicscreens PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_musicscreens xvfb/xvfb_musicscreens.cpp)
target_compile_definitions(xvfb_musicscreens PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_musicscreens
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_musicscreens>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_musicscreens PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
