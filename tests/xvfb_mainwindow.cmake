# The main window in a real X server (Xvfb, xcb platform): it opens frameless, shaped and centred,
# renders its QML, maximises and restores. Leaves a screenshot in the build folder.
marlo_add_xvfb_test(xvfb_mainwindow)
if(NOT MARLO_XVFB_RUN)
  message(STATUS "xvfb-run not found: the real-window check of the main window is not registered")
endif()
