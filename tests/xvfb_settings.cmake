# The settings window, the close prompt and the driver step of a phone this user may not open, in a
# real X server, with a screenshot of each.
marlo_add_xvfb_test(xvfb_settings)
