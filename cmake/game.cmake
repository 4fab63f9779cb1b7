# The display runtime's and the platform layer's tests.
add_executable(runtime_tests
  tests/runtime/listeners_test.cpp
  tests/runtime/timeline_test.cpp
  tests/runtime/time_test.cpp
  tests/runtime/pointer_test.cpp
  tests/runtime/damage_test.cpp
  tests/runtime/library_test.cpp
  tests/runtime/content_paths_test.cpp
  tests/platform/file_store_test.cpp
  tests/platform/number_text_test.cpp
  tests/runtime/read_number_test.cpp
  tests/platform/links_test.cpp)
target_link_libraries(runtime_tests PRIVATE tob_platform GTest::gtest_main)
tobrenna_test_reads_content(runtime_tests)
gtest_discover_tests(runtime_tests)

# Every include of the game's code points down its layers (the folders of src/).
find_program(TOBRENNA_BASH bash REQUIRED)
add_test(NAME include_layers COMMAND ${TOBRENNA_BASH} ${PROJECT_SOURCE_DIR}/tests/layers/include_layers.sh
                                     ${PROJECT_SOURCE_DIR}/src)
