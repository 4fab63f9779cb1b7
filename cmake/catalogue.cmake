# The question catalogue reader and validator, and its tests.
add_library(tob_catalogue STATIC src/questions/catalogue.cpp)
target_include_directories(tob_catalogue PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tob_catalogue PUBLIC nlohmann_json::nlohmann_json tob_files)

add_executable(catalogue_tests tests/questions/catalogue_test.cpp)
target_link_libraries(catalogue_tests PRIVATE tob_catalogue PkgConfig::SDL2 GTest::gtest GTest::gtest_main)
# The picture-set tests read the built pictures.
tobrenna_test_reads_content(catalogue_tests)
add_dependencies(catalogue_tests pictures)
gtest_discover_tests(catalogue_tests DISCOVERY_TIMEOUT 60)
