# The built vlApkTool in a test layout (Debian's aapt and unzip, the fake adb) under a real X server:
# started with -path=<package>, the permission list opened and folded, the package installed, the
# window closed. Driven with xdotool; leaves screenshots in the build folder.
find_program(MARLO_XVFB_RUN xvfb-run)
find_program(MARLO_XDOTOOL xdotool)
add_executable(xvfb_apktool xvfb/xvfb_apktool.cpp)
target_link_libraries(xvfb_apktool PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_apktool xvfb/xvfb_apktool.cpp)
add_dependencies(xvfb_apktool vlApkTool)
target_compile_definitions(xvfb_apktool PRIVATE
    MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    MARLO_VLAPKTOOL_PROGRAM="$<TARGET_FILE:vlApkTool>"
    MARLO_XDOTOOL_PROGRAM="${MARLO_XDOTOOL}")
if(MARLO_XVFB_RUN AND MARLO_XDOTOOL)
  add_test(NAME xvfb_apktool
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_apktool>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_apktool PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
