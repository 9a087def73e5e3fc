# Test and benchmark programs link the layers whose headers they use, and nothing above them:
# marlo_link_layers(<target> <source files>...) reads the sources' #include "..." lines, follows the
# includes that name a file beside the including one or under tests/ (the tests' own helpers), and
# links the layer library of every program header it meets. A program file that climbs into a higher
# layer then fails to link in the tests of its own layer.

# Folder prefixes of the program's headers and their layers, the more specific first.
set(MARLO_LAYER_FOLDERS
    "platform/=marlo_platform"
    "app/core/=marlo_ground"
    "app/widgets/=marlo_widgets"
    "app/=marlo_shell"
    "device/=marlo_device"
    "contacts/=marlo_contacts"
    "market/=marlo_market"
    "media/=marlo_media"
    "store/processors/=marlo_processors"
    "store/=marlo_store"
    "agent/=marlo_agent"
    "apktool/=marlo_apktool")

function(marlo_link_layers target)
  set(_pending ${ARGN})
  set(_seen)
  set(_libs)
  while(_pending)
    list(POP_FRONT _pending _file)
    if(NOT IS_ABSOLUTE "${_file}")
      set(_file "${CMAKE_CURRENT_SOURCE_DIR}/${_file}")
    endif()
    if(_file IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen "${_file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_file}")
    file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(_dir "${_file}" DIRECTORY)
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${_line}")
      set(_layer "")
      foreach(_pair IN LISTS MARLO_LAYER_FOLDERS)
        string(REPLACE "=" ";" _pair "${_pair}")
        list(GET _pair 0 _prefix)
        string(FIND "${_inc}" "${_prefix}" _at)
        if(_at EQUAL 0)
          list(GET _pair 1 _layer)
          break()
        endif()
      endforeach()
      if(_layer)
        list(APPEND _libs ${_layer})
      else()
        foreach(_base "${_dir}" "${CMAKE_SOURCE_DIR}/tests")
          if(EXISTS "${_base}/${_inc}")
            list(APPEND _pending "${_base}/${_inc}")
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES _libs)
  target_link_libraries(${target} PRIVATE ${_libs})
endfunction()
