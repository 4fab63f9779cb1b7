# The question catalogue reader's and validator's tests.
add_executable(catalogue_tests tests/questions/catalogue_test.cpp)
target_link_libraries(catalogue_tests PRIVATE tob_catalogue PkgConfig::SDL2 GTest::gtest GTest::gtest_main)
# The picture-set tests read the built pictures.
tobrenna_test_reads_content(catalogue_tests)
add_dependencies(catalogue_tests pictures)
gtest_discover_tests(catalogue_tests DISCOVERY_TIMEOUT 60)
