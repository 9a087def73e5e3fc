# QML-side checks of the bridge: a DataPool's request reaches the dispatcher unchanged, every
# DataPool receives every notification in order, MyWheelArea scrolls.
find_package(Qt5 5.15 REQUIRED COMPONENTS QuickTest)
add_executable(qml_databridge qml/qml_databridge_main.cpp)
target_link_libraries(qml_databridge PRIVATE marlo_testsupport Qt5::QuickTest)
marlo_link_layers(qml_databridge qml/qml_databridge_main.cpp)
target_compile_definitions(qml_databridge PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml")
add_test(NAME qml_databridge COMMAND qml_databridge)
set_tests_properties(qml_databridge PROPERTIES ENVIRONMENT "${MARLO_TEST_ENVIRONMENT}" TIMEOUT 120)
marlo_add_opengl_run(qml_databridge_opengl qml_databridge)
