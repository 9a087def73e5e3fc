# The wallpaper page inside the main window in a real X server: the album filled through the window's
# own notices, its thumbnail request reaching the dispatcher, the thumbnails drawn and the viewer
# opened. Leaves a screenshot of each in the build folder.
marlo_add_xvfb_test(xvfb_wallpaperwindow)
