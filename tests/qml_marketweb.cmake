# The market screen against a fake DataPool and fake web services on loopback, with the real web
# page item: the pages' bridge, the menu, page switching, search and the WLAN hint. Run once more
# in Xvfb, where it also saves a screenshot of the screen.
find_package(Qt5 5.15 REQUIRED COMPONENTS QuickTest)
add_executable(qml_marketweb qml_marketweb/qml_marketweb_main.cpp)
target_link_libraries(qml_marketweb PRIVATE marlo_testsupport Qt5::QuickTest)
marlo_link_layers(qml_marketweb qml_marketweb/qml_marketweb_main.cpp)
target_compile_definitions(qml_marketweb PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/qml_marketweb")
add_test(NAME qml_marketweb COMMAND qml_marketweb)
set_tests_properties(qml_marketweb PROPERTIES ENVIRONMENT "${MARLO_TEST_ENVIRONMENT}" TIMEOUT 120)
find_program(MARLO_XVFB_RUN xvfb-run)
if(MARLO_XVFB_RUN)
  add_test(NAME xvfb_market COMMAND ${MARLO_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:qml_marketweb>)
  set(_env ${MARLO_TEST_ENVIRONMENT})
  list(FILTER _env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  list(APPEND _env "QT_QPA_PLATFORM=xcb" "MARLO_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
  set_tests_properties(xvfb_market PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 180)
endif()
