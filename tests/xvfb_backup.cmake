# The backup and restore windows in a real X server against the fake phone agent: a backup of a
# large phone and its restore, with screenshots mid-way and at the end.
add_executable(xvfb_backup xvfb/xvfb_backup.cpp)
target_link_libraries(xvfb_backup PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_backup xvfb/xvfb_backup.cpp)
target_compile_definitions(xvfb_backup PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_backup
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_backup>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_backup PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 180)
endif()
