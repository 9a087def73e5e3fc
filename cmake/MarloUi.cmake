# Packs the screens into the program's Qt resources without anyone listing files by hand:
#   - every file under ui/qml and ui/res becomes qrc:/UI/qml/... and qrc:/UI/res/...;
#   - the pictures of ui/images/images.txt are drawn at build time and become :/Image/....
# Later screens only drop their files into ui/qml (and a line into images.txt).

set(MARLO_UI_GEN_DIR "${CMAKE_BINARY_DIR}/generated/ui")
file(MAKE_DIRECTORY "${MARLO_UI_GEN_DIR}")

# Writes a generated file only when its text changed, so an unchanged tree rebuilds nothing.
function(marlo_write_if_changed path text)
  file(WRITE "${path}.tmp" "${text}")
  configure_file("${path}.tmp" "${path}" COPYONLY)
  file(REMOVE "${path}.tmp")
endfunction()

# --- the QML and JavaScript tree ------------------------------------------------------------
file(GLOB_RECURSE _ui_files CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/ui"
     "${CMAKE_SOURCE_DIR}/ui/qml/*" "${CMAKE_SOURCE_DIR}/ui/res/*")
list(SORT _ui_files)
set(_qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/UI\">\n")
foreach(_f IN LISTS _ui_files)
  file(SIZE "${CMAKE_SOURCE_DIR}/ui/${_f}" _size)
  if(_size EQUAL 0)
    list(REMOVE_ITEM _ui_files "${_f}")   # an empty file holds no screen
    continue()
  endif()
  string(APPEND _qrc "  <file alias=\"${_f}\">${CMAKE_SOURCE_DIR}/ui/${_f}</file>\n")
endforeach()
# The agent's download address of the configuration, for the WLAN help's text (its QR code is
# drawn from the same line with the pictures).
set(MARLO_CONFIG_FILE "${CMAKE_SOURCE_DIR}/Resources/etc/marlo.cfg")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${MARLO_CONFIG_FILE}")
file(STRINGS "${MARLO_CONFIG_FILE}" _agent_url_line REGEX "^AGENTURL[ \t]*=")
string(REGEX REPLACE "^AGENTURL[ \t]*=[ \t]*" "" _agent_url "${_agent_url_line}")
string(REPLACE "\\" "\\\\" _agent_url "${_agent_url}")
string(REPLACE "\"" "\\\"" _agent_url "${_agent_url}")
marlo_write_if_changed("${MARLO_UI_GEN_DIR}/AgentDownload.js"
  ".pragma library\n// Generated from AGENTURL of Resources/etc/marlo.cfg.\nvar agentUrl = \"${_agent_url}\";\n")
string(APPEND _qrc "  <file alias=\"res/AgentDownload.js\">${MARLO_UI_GEN_DIR}/AgentDownload.js</file>\n")
string(APPEND _qrc "</qresource>\n</RCC>\n")
marlo_write_if_changed("${MARLO_UI_GEN_DIR}/marlo_ui.qrc" "${_qrc}")

# The QML and JavaScript are compiled at build time (qmlcachegen): no start compiles them, the first
# one in a fresh home included. The sources stay in the resources beside the compiled units (packed
# from a copy of the list under another name, which the units' loader initialises).
marlo_write_if_changed("${MARLO_UI_GEN_DIR}/marlo_ui_sources.qrc" "${_qrc}")
get_target_property(_qmake Qt5::qmake IMPORTED_LOCATION)
get_filename_component(_qt_bin "${_qmake}" DIRECTORY)
find_program(MARLO_QMLCACHEGEN qmlcachegen HINTS "${_qt_bin}" REQUIRED)
set(_ui_units)
foreach(_f IN LISTS _ui_files ITEMS "res/AgentDownload.js")
  if(_f MATCHES "\\.(qml|js)$")
    if(_f STREQUAL "res/AgentDownload.js")
      set(_source "${MARLO_UI_GEN_DIR}/AgentDownload.js")
    else()
      set(_source "${CMAKE_SOURCE_DIR}/ui/${_f}")
    endif()
    string(REGEX REPLACE "[/.]" "_" _unit "${_f}")
    set(_unit "${MARLO_UI_GEN_DIR}/qmlcache/${_unit}.cpp")
    add_custom_command(
      OUTPUT "${_unit}"
      COMMAND "${MARLO_QMLCACHEGEN}" "--resource=${MARLO_UI_GEN_DIR}/marlo_ui.qrc" "${_source}" -o "${_unit}"
      DEPENDS "${_source}" "${MARLO_UI_GEN_DIR}/marlo_ui.qrc"
      VERBATIM)
    list(APPEND _ui_units "${_unit}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${MARLO_UI_GEN_DIR}/qmlcache")
add_custom_command(
  OUTPUT "${MARLO_UI_GEN_DIR}/qmlcache/qmlcache_loader.cpp"
  COMMAND "${MARLO_QMLCACHEGEN}"
          "--resource-file-mapping=${MARLO_UI_GEN_DIR}/marlo_ui.qrc=${MARLO_UI_GEN_DIR}/marlo_ui_sources.qrc"
          "${MARLO_UI_GEN_DIR}/marlo_ui.qrc" -o "${MARLO_UI_GEN_DIR}/qmlcache/qmlcache_loader.cpp"
  DEPENDS "${MARLO_UI_GEN_DIR}/marlo_ui.qrc"
  VERBATIM)
list(APPEND _ui_units "${MARLO_UI_GEN_DIR}/qmlcache/qmlcache_loader.cpp")
qt5_add_resources(_ui_rcc "${MARLO_UI_GEN_DIR}/marlo_ui_sources.qrc")

# --- the pictures ---------------------------------------------------------------------------
set(MARLO_IMAGE_MANIFEST "${CMAKE_SOURCE_DIR}/ui/images/images.txt")
set(MARLO_ICON_THEME_DIR "/usr/share/icons/Papirus" CACHE PATH "Icon theme the pictures are drawn from")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${MARLO_IMAGE_MANIFEST}")
file(STRINGS "${MARLO_IMAGE_MANIFEST}" _image_lines REGEX "^[^#]")
set(_image_outputs)
set(_qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/Image\">\n")
foreach(_line IN LISTS _image_lines)
  string(REGEX MATCH "^[^ \t]+" _path "${_line}")
  if(_path)
    list(APPEND _image_outputs "${MARLO_UI_GEN_DIR}/Image/${_path}")
    string(APPEND _qrc "  <file alias=\"${_path}\">Image/${_path}</file>\n")
  endif()
endforeach()
string(APPEND _qrc "</qresource>\n</RCC>\n")
marlo_write_if_changed("${MARLO_UI_GEN_DIR}/marlo_images.qrc" "${_qrc}")

add_executable(marlo_imagegen "${CMAKE_SOURCE_DIR}/tools/imagegen/main.cpp")
target_link_libraries(marlo_imagegen PRIVATE Qt5::Gui Qt5::Svg)
add_custom_command(
  OUTPUT ${_image_outputs}
  COMMAND marlo_imagegen "${MARLO_IMAGE_MANIFEST}" "${MARLO_ICON_THEME_DIR}" "${MARLO_UI_GEN_DIR}/Image"
  DEPENDS marlo_imagegen "${MARLO_IMAGE_MANIFEST}" "${CMAKE_SOURCE_DIR}/Resources/etc/marlo.cfg"
  COMMENT "Drawing the program's pictures"
  VERBATIM)
add_custom_command(
  OUTPUT "${MARLO_UI_GEN_DIR}/qrc_marlo_images.cpp"
  COMMAND Qt5::rcc --name marlo_images --output "${MARLO_UI_GEN_DIR}/qrc_marlo_images.cpp"
          "${MARLO_UI_GEN_DIR}/marlo_images.qrc"
  DEPENDS ${_image_outputs} "${MARLO_UI_GEN_DIR}/marlo_images.qrc"
  WORKING_DIRECTORY "${MARLO_UI_GEN_DIR}"
  COMMENT "Packing the pictures"
  VERBATIM)

# The screens' layer: objects, not an archive, so their resources register themselves in every
# program that links them (the shell opens qrc:/UI/qml/main.qml by name).
add_library(marlo_ui OBJECT ${_ui_rcc} ${_ui_units} "${MARLO_UI_GEN_DIR}/qrc_marlo_images.cpp")
target_link_libraries(marlo_ui PUBLIC Qt5::Core Qt5::Qml)
set_target_properties(marlo_ui PROPERTIES AUTOMOC OFF)
set_source_files_properties(${_ui_rcc} ${_ui_units} "${MARLO_UI_GEN_DIR}/qrc_marlo_images.cpp"
                            PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
marlo_record_layer(ui app)
