# The SMS window in a real X server: two recipients, a conversation's balloons and the progress
# pop-up of a send. Leaves a screenshot in the build folder.
marlo_add_xvfb_test(xvfb_smswindow)
