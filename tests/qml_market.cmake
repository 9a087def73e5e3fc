# QML tests of the installed and updatable app pages against a fake DataPool and the real app list
# models: header sorts, toolbar and row actions, the details panes' waiting, permissions, sizes,
# suggestions and move states.
find_package(Qt5 5.15 REQUIRED COMPONENTS QuickTest)
add_executable(qml_market qml_market/qml_market_main.cpp)
target_link_libraries(qml_market PRIVATE marlo_testsupport Qt5::QuickTest Qt5::Qml Qt5::Quick)
marlo_link_layers(qml_market qml_market/qml_market_main.cpp)
target_compile_definitions(qml_market PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml_market")
add_test(NAME qml_market COMMAND qml_market)
set_tests_properties(qml_market PROPERTIES ENVIRONMENT "${MARLO_TEST_ENVIRONMENT}" TIMEOUT 120)
