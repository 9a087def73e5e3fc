# The confirmation box and a tip pop-up in a real X server: they show over the main window with
# their frame, texts and buttons drawn. Leaves screenshots in the build folder.
marlo_add_xvfb_test(xvfb_dialogs)
