# QML tests of the screens against a fake DataPool: the status strip's outcomes, the home page's
# figures, badges and bars, the search and navigation rules, the connection panel and the root's
# handling of the connection notifications.
find_package(Qt5 5.15 REQUIRED COMPONENTS QuickTest)
add_executable(qml_screens qml_screens/qml_screens_main.cpp)
target_link_libraries(qml_screens PRIVATE marlo_testsupport Qt5::QuickTest)
marlo_link_layers(qml_screens qml_screens/qml_screens_main.cpp)
target_compile_definitions(qml_screens PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml_screens")
add_test(NAME qml_screens COMMAND qml_screens)
set_tests_properties(qml_screens PROPERTIES ENVIRONMENT "${MARLO_TEST_ENVIRONMENT}" TIMEOUT 120)
marlo_add_opengl_run(qml_screens_opengl qml_screens)
