# The FTP manager window in a real X server, both trees filled from a real FTP server and the PC's
# files. Leaves a screenshot in the build folder.
marlo_add_xvfb_test(xvfb_ftpwindow)
