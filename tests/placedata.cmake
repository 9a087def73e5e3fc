# The place lookup's test also reads the generated place.dat of the application folder.
if(TARGET tst_placefinder AND TARGET marlo_place_data)
  add_dependencies(tst_placefinder marlo_place_data)
endif()
