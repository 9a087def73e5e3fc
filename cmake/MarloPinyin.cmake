# The pinyin tables of the contacts layer, written at build time from Debian's unicode-data.
find_file(MARLO_UNIHAN_READINGS NAMES Unihan_Readings.txt Unihan_Readings.txt.bz2
          PATHS /usr/share/unicode NO_DEFAULT_PATH REQUIRED)
add_executable(marlo_pinyingen "${CMAKE_SOURCE_DIR}/tools/pinyingen/main.cpp")
target_link_libraries(marlo_pinyingen PRIVATE Qt5::Core)
set(MARLO_PINYIN_TABLES "${MARLO_GENERATED_DIR}/contacts/pinyintables.cpp")
file(MAKE_DIRECTORY "${MARLO_GENERATED_DIR}/contacts")
add_custom_command(
  OUTPUT "${MARLO_PINYIN_TABLES}"
  COMMAND marlo_pinyingen "${MARLO_UNIHAN_READINGS}" "${CMAKE_SOURCE_DIR}/tools/pinyingen/fixed.txt"
          "${MARLO_PINYIN_TABLES}"
  DEPENDS marlo_pinyingen "${MARLO_UNIHAN_READINGS}" "${CMAKE_SOURCE_DIR}/tools/pinyingen/fixed.txt"
  COMMENT "Generating the pinyin tables")
target_sources(marlo_contacts PRIVATE "${MARLO_PINYIN_TABLES}")
