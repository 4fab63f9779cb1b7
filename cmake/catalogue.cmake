# The question catalogue reader and validator, and its tests.

get_filename_component(TOBRENNA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
add_library(tob_catalogue STATIC ${TOBRENNA_ROOT}/src/questions/catalogue.cpp)
target_include_directories(tob_catalogue PUBLIC ${TOBRENNA_ROOT}/src)
target_link_libraries(tob_catalogue PUBLIC nlohmann_json::nlohmann_json)

add_executable(catalogue_tests ${TOBRENNA_ROOT}/tests/questions/catalogue_test.cpp)
target_link_libraries(catalogue_tests PRIVATE tob_catalogue PkgConfig::SDL2 GTest::gtest GTest::gtest_main)
if(TARGET pictures)
  # The picture-set tests read the built pictures.
  add_dependencies(catalogue_tests pictures)
endif()
include(GoogleTest)
gtest_discover_tests(catalogue_tests DISCOVERY_TIMEOUT 60)
