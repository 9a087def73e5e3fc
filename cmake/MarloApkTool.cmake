# vlApkTool, the .apk installer: a layer library of its own (core, adb's device list and the
# native widgets), its pictures packed into its own resources, and the program laid out beside marlo.

marlo_add_layer(apktool LAYERS core device widgets LIBS Qt5::Widgets)

# The pictures of ui/images/images.txt that the tool shows, drawn with the program's others.
set(MARLO_APKTOOL_IMAGES
    loading.png
    line_p.png
    middleShadow.png
    limited_danger.png
    permission_PackDown.png
    permission_packUp.png
    task_oprationmentions_s.png
    task_oprationmentions_f.png
    pop/img_apk_def_b.png
    pop/backup_title_bg.png
    pop/backup_btnclose_n.png
    pop/backup_btnclose_h.png
    pop/backup_btnclose_p.png
    pop/task_pauseall_n.png
    pop/task_pauseall_h.png
    pop/task_pauseall_p.png
    pop/pop_top_left.png
    pop/pop_top_mid.png
    pop/pop_top_right.png
    pop/pop_left_mid.png
    pop/pop_right_mid.png
    pop/pop_bottom_left.png
    pop/pop_bottom_mid.png
    pop/pop_bottom_right.png)
set(_apktool_qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/Image\">\n")
set(_apktool_pictures)
foreach(_path IN LISTS MARLO_APKTOOL_IMAGES)
  string(APPEND _apktool_qrc "  <file alias=\"${_path}\">Image/${_path}</file>\n")
  list(APPEND _apktool_pictures "${MARLO_UI_GEN_DIR}/Image/${_path}")
endforeach()
string(APPEND _apktool_qrc "</qresource>\n<qresource prefix=\"/logo\">\n  <file alias=\"logo.png\">Image/logo.png</file>\n</qresource>\n</RCC>\n")
list(APPEND _apktool_pictures "${MARLO_UI_GEN_DIR}/Image/logo.png")
marlo_write_if_changed("${MARLO_UI_GEN_DIR}/marlo_apktool_images.qrc" "${_apktool_qrc}")
add_custom_command(
  OUTPUT "${MARLO_UI_GEN_DIR}/qrc_marlo_apktool_images.cpp"
  COMMAND Qt5::rcc --name marlo_apktool_images --output "${MARLO_UI_GEN_DIR}/qrc_marlo_apktool_images.cpp"
          "${MARLO_UI_GEN_DIR}/marlo_apktool_images.qrc"
  DEPENDS ${_apktool_pictures} "${MARLO_UI_GEN_DIR}/marlo_apktool_images.qrc"
  WORKING_DIRECTORY "${MARLO_UI_GEN_DIR}"
  COMMENT "Packing the installer tool's pictures"
  VERBATIM)
target_sources(marlo_apktool PRIVATE "${MARLO_UI_GEN_DIR}/qrc_marlo_apktool_images.cpp")
set_source_files_properties("${MARLO_UI_GEN_DIR}/qrc_marlo_apktool_images.cpp" PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)

add_executable(vlApkTool apktool/main.cpp)
target_link_libraries(vlApkTool PRIVATE marlo_apktool)
set_target_properties(vlApkTool PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${MARLO_APP_DIR}")
add_dependencies(vlApkTool marlo_app_folder)
install(TARGETS vlApkTool RUNTIME DESTINATION .)
