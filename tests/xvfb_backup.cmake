# The backup and restore windows in a real X server against the fake phone agent: a backup of a
# large phone and its restore, with screenshots mid-way and at the end.
marlo_add_xvfb_test(xvfb_backup TIMEOUT 180)
