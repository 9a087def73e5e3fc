# Generates core/commandcode.h from ui/res/Cmd.js so the native codes can never disagree with the screens'.
# Usage: cmake -DINPUT=Cmd.js -DOUTPUT=commandcode.h -P GenerateCommandCode.cmake

file(STRINGS "${INPUT}" lines ENCODING UTF-8)
set(entries "")
set(table "")
set(base 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^// ---- constants that are not command codes")
    break()
  endif()
  if(line MATCHES "^var ([A-Za-z_0-9]+) = ([^;\"]+);")
    set(name "${CMAKE_MATCH_1}")
    set(expr "${CMAKE_MATCH_2}")
    if(name STREQUAL "BASE")
      math(EXPR base "${expr}")
      continue()
    endif()
    string(REPLACE "BASE" "${base}" expr "${expr}")
    math(EXPR value "${expr}")
    string(APPEND entries "    ${name} = ${value},\n")
    string(APPEND table "    {\"${name}\", ${name}},\n")
  endif()
endforeach()

# Codes the native side uses that the screens write as literals.
foreach(pair "SETTING_MENTIONS_SAVE=20120705" "LOCAL_APP_LIST_REQUEST=20121014")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 value)
  string(APPEND entries "    ${name} = ${value},\n")
endforeach()

set(content "// Generated from ui/res/Cmd.js by cmake/GenerateCommandCode.cmake: edit Cmd.js, not this file.
#pragma once

namespace CommandCode {

enum Code : int {
${entries}};

struct Entry
{
    const char *name;
    int value;
};

// Every code of Cmd.js, in its order; the build's agreement check walks it.
constexpr Entry scriptCodes[] = {
${table}};

} // namespace CommandCode
")
file(WRITE "${OUTPUT}.tmp" "${content}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
