# The installed and updatable app pages in a real X server with the fixture phone's apps: a clicked
# row with the market's details and suggestions, the updatable page and the no-update page. Leaves a
# screenshot of each in the build folder.
marlo_add_xvfb_test(xvfb_apppages LINKS Qt5::Quick Qt5::Qml)
