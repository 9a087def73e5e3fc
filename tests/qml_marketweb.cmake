# The market screen against a fake DataPool and fake web services on loopback, with the real web
# page item: the pages' bridge, the menu, page switching, search and the WLAN hint. Run once more
# in Xvfb, where it also saves a screenshot of the screen.
marlo_add_qml_test(qml_marketweb XVFB xvfb_market)
