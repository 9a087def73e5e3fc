# The fake web service as a standalone program answering from tests/fixtures/web.
add_executable(fakeweb fakes/fakeweb_main.cpp)
target_link_libraries(fakeweb PRIVATE marlo_testsupport)
marlo_link_layers(fakeweb fakes/fakeweb_main.cpp)
