# The task list of the main window in a real X server: tasks in every state reported by the main
# window, the band opened with a click, the done tab, the download folder's button and a tile's
# deletion carried through the main window and the task manager. Leaves screenshots in the build
# folder.
marlo_add_xvfb_test(xvfb_task)
