# The message page in a real X server with the fake phone: the conversations, a single and a multi
# conversation with its recipients. Leaves a screenshot of each in the build folder.
marlo_add_xvfb_test(xvfb_messagescreen)
