# place.dat, the phone-number place table in the tools folder, written at build time from the
# Chinese data of Debian's python3-phonenumbers.
find_program(MARLO_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(MARLO_PLACE_DATA "${MARLO_APP_DIR}/${MARLO_TOOLS_SUBDIR}/place.dat")
add_custom_command(
  OUTPUT "${MARLO_PLACE_DATA}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${MARLO_APP_DIR}/${MARLO_TOOLS_SUBDIR}"
  COMMAND ${MARLO_DEBIAN_PYTHON3} "${CMAKE_SOURCE_DIR}/tools/placegen/placegen.py" "${MARLO_PLACE_DATA}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/placegen/placegen.py"
  COMMENT "Generating place.dat"
  VERBATIM)
add_custom_target(marlo_place_data ALL DEPENDS "${MARLO_PLACE_DATA}")
install(FILES "${MARLO_PLACE_DATA}" DESTINATION "${MARLO_TOOLS_SUBDIR}")
