# QML tests of the task list against a fake DataPool: the status table, the tiles, the deletion
# answers, retries, paging, opening and closing, and the running animation's picture.
find_package(Qt5 5.15 REQUIRED COMPONENTS QuickTest)
add_executable(qml_task qml_task/qml_task_main.cpp)
target_link_libraries(qml_task PRIVATE marlo_testsupport Qt5::QuickTest Qt5::Qml Qt5::Quick)
marlo_link_layers(qml_task qml_task/qml_task_main.cpp)
target_compile_definitions(qml_task PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml_task")
add_test(NAME qml_task COMMAND qml_task)
set_tests_properties(qml_task PROPERTIES ENVIRONMENT "${MARLO_TEST_ENVIRONMENT}" TIMEOUT 120)
