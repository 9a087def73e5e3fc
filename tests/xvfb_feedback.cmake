# The feedback window in a real X server against the fake log service: the letter opens, posts,
# refuses empty forms, stays open on failures and closes when the feedback was taken.
marlo_add_xvfb_test(xvfb_feedback)
