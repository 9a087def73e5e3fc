# The wallpaper page against a fake DataPool, the real picture model and a fake wallpaper site on
# loopback: the routing of the picture lists, thumbnails, the tool bar, the viewer and the web pages.
# Run once more in Xvfb, where it also saves screenshots of the album, the viewer and the web page.
marlo_add_qml_test(qml_wallpaper XVFB xvfb_wallpaper)
