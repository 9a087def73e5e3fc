# The music page in a real X server: the song list with a playing row and the player panel, then
# the export progress pop-up over it. Leaves a screenshot of each in the build folder.
marlo_add_xvfb_test(xvfb_musicscreens)
