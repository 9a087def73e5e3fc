# The wallpaper page inside the main window in a real X server: the album filled through the window's
# own notices, its thumbnail request reaching the dispatcher, the thumbnails drawn and the viewer
# opened. Leaves a screenshot of each in the build folder.
find_program(MARLO_XVFB_RUN xvfb-run)
add_executable(xvfb_wallpaperwindow xvfb/xvfb_wallpaperwindow.cpp)
target_link_libraries(xvfb_wallpaperwindow PRIVATE marlo_testsupport)
marlo_link_layers(xvfb_wallpaperwindow xvfb/xvfb_wallpaperwindow.cpp)
target_compile_definitions(xvfb_wallpaperwindow PRIVATE MARLO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_wallpaperwindow
           COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:xvfb_wallpaperwindow>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb")
  set_tests_properties(xvfb_wallpaperwindow PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 120)
endif()
