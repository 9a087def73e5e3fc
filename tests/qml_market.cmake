# QML tests of the installed and updatable app pages against a fake DataPool and the real app list
# models: header sorts, toolbar and row actions, the details panes' waiting, permissions, sizes,
# suggestions and move states.
marlo_add_qml_test(qml_market LINKS Qt5::Qml Qt5::Quick)
