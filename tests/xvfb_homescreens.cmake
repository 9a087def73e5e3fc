# The home page in a real X server: no device, a plugged-in phone listed, the connect click reaching
# the device manager, the connecting view, the connected page, a failed agent set-up and the USB
# debugging guide. Leaves a screenshot of each state in the build folder.
marlo_add_xvfb_test(xvfb_homescreens)
