# Lays out the application folder next to the marlo binary: the Resources tree and the tools folder
# with the external programs under the names the program calls them.

find_program(MARLO_ADB_PROGRAM adb PATHS /usr/bin /usr/lib/android-sdk/platform-tools)
find_program(MARLO_AAPT_PROGRAM aapt PATHS /usr/bin /usr/lib/android-sdk/build-tools/debian)
find_program(MARLO_UNZIP_PROGRAM unzip PATHS /usr/bin)
foreach(_tool ADB AAPT UNZIP)
  if(NOT MARLO_${_tool}_PROGRAM)
    string(TOLOWER "${_tool}" _name)
    set(MARLO_${_tool}_PROGRAM "/usr/bin/${_name}")
    message(STATUS "${_name} not found; the tools folder will point at ${MARLO_${_tool}_PROGRAM}")
  endif()
endforeach()

# tool name in the program -> program on this system
set(MARLO_TOOL_LINKS
    "vellumar_helper=${MARLO_ADB_PROGRAM}"
    "aapt=${MARLO_AAPT_PROGRAM}"
    "unzip=${MARLO_UNZIP_PROGRAM}")

function(marlo_lay_out_app_folder target)
  set(_cmds)
  foreach(_link IN LISTS MARLO_TOOL_LINKS)
    string(REPLACE "=" ";" _pair "${_link}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _dest)
    list(APPEND _cmds COMMAND ${CMAKE_COMMAND} -E create_symlink "${_dest}"
                          "${MARLO_APP_DIR}/${MARLO_TOOLS_SUBDIR}/${_name}")
  endforeach()
  add_custom_target(marlo_app_folder ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MARLO_APP_DIR}/${MARLO_TOOLS_SUBDIR}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/Resources" "${MARLO_APP_DIR}/Resources"
    # The icon of .apk files opened with vlApkTool (the desktop entry names it).
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MARLO_APP_DIR}/Resources/logo"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${MARLO_UI_GEN_DIR}/Image/logo.png"
            "${MARLO_APP_DIR}/Resources/logo/VLAPK.png"
    ${_cmds}
    DEPENDS "${MARLO_UI_GEN_DIR}/Image/logo.png"
    COMMENT "Laying out the application folder in ${MARLO_APP_DIR}"
    VERBATIM)
  add_dependencies(${target} marlo_app_folder)
endfunction()

function(marlo_install_app_folder)
  install(DIRECTORY "${CMAKE_SOURCE_DIR}/Resources" DESTINATION .)
  install(FILES "${MARLO_UI_GEN_DIR}/Image/logo.png" DESTINATION Resources/logo RENAME VLAPK.png)
  install(CODE "file(MAKE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/${MARLO_TOOLS_SUBDIR}\")")
  foreach(_link IN LISTS MARLO_TOOL_LINKS)
    string(REPLACE "=" ";" _pair "${_link}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _dest)
    install(CODE "file(CREATE_LINK \"${_dest}\" \"\${CMAKE_INSTALL_PREFIX}/${MARLO_TOOLS_SUBDIR}/${_name}\" SYMBOLIC)")
  endforeach()
endfunction()
