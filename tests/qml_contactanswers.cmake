# The contact screens' answers as the QML reads them: JSON.parse of the detail (30006), label
# (30015), group (110007) and group-count (130001) texts made from awkward phone text.
find_package(Qt5 5.15 REQUIRED COMPONENTS QuickTest)
add_executable(qml_contactanswers qml_contacts/qml_contactanswers_main.cpp)
target_link_libraries(qml_contactanswers PRIVATE marlo_testsupport Qt5::QuickTest Qt5::Qml Qt5::Quick)
marlo_link_layers(qml_contactanswers qml_contacts/qml_contactanswers_main.cpp)
target_compile_definitions(qml_contactanswers PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml_contacts")
add_test(NAME qml_contactanswers COMMAND qml_contactanswers)
set_tests_properties(qml_contactanswers PROPERTIES ENVIRONMENT "${MARLO_TEST_ENVIRONMENT}" TIMEOUT 120)
