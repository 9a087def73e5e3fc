# The installed and updatable app pages in a real X server with the fixture phone's apps: a clicked
# row with the market's details and suggestions, the updatable page and the no-update page. Leaves a
# screenshot of each in the build folder.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_apppages xvfb/xvfb_apppages.cpp)
target_link_libraries(xvfb_apppages PRIVATE marlo_testsupport Qt5::Quick Qt5::Qml)
marlo_link_layers(xvfb_apppages xvfb/xvfb_apppages.cpp)
target_compile_definitions(xvfb_apppages PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_apppages
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_apppages>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_apppages PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
