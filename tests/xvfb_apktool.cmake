find_program(MARLO_XDOTOOL xdotool)
add_executable(xvfb_apktool xvfb/xvfb_apktool.cpp)
target_link_libraries(xvfb_apktool PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_apktool xvfb/xvfb_apktool.cpp)
add_dependencies(xvfb_apktool vlApkTool)
target_compile_definitions(xvfb_apktool PRIVATE
    MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
    MARLO_VLAPKTOOL_PROGRAM="$<TARGET_FILE:vlApkTool>"
    MARLO_XDOTOOL_PROGRAM="${MARLO_XDOTOOL}")
if(MARLO_XDOTOOL)
  marlo_add_xvfb_run(xvfb_apktool xvfb_apktool)
endif()
