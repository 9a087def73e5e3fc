# The fake phone agent as a standalone program serving a canned phone (tests/fixtures/fakephone).
add_executable(fakeagent fakes/fakeagent_main.cpp)
target_link_libraries(fakeagent PRIVATE marlo_testsupport)
marlo_link_layers(fakeagent fakes/fakeagent_main.cpp)
