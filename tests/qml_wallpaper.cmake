# The wallpaper page against a fake DataPool, the real picture model and a fake wallpaper site on
# loopback: the routing of the picture lists, thumbnails, the tool bar, the viewer and the web pages.
# Run once more in Xvfb, where it also saves screenshots of the album, the viewer and the web page.
find_package(Qt5 5.15 REQUIRED COMPONENTS QuickTest)
add_executable(qml_wallpaper qml_wallpaper/qml_wallpaper_main.cpp)
target_link_libraries(qml_wallpaper PRIVATE marlo_testsupport Qt5::QuickTest)
marlo_link_layers(qml_wallpaper qml_wallpaper/qml_wallpaper_main.cpp)
target_compile_definitions(qml_wallpaper PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml_wallpaper")
add_test(NAME qml_wallpaper COMMAND qml_wallpaper)
set_tests_properties(qml_wallpaper PROPERTIES ENVIRONMENT "${MARLO_TEST_ENVIRONMENT}" TIMEOUT 120)
find_program(MARLO_XVFB_RUN xvfb-run)
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_wallpaper COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:qml_wallpaper>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb" "MARLO_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
  set_tests_properties(xvfb_wallpaper PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 180)
endif()
