# QML tests of the task list against a fake DataPool: the status table, the tiles, the deletion
# answers, retries, paging, opening and closing, and the running animation's picture.
marlo_add_qml_test(qml_task LINKS Qt5::Qml Qt5::Quick)
