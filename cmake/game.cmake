# The display runtime (headless), the platform layer and their tests.
add_library(tob_runtime STATIC
  src/runtime/clip.cpp
  src/runtime/library.cpp
  src/runtime/event_loop.cpp
  src/runtime/tween.cpp
  src/runtime/stage.cpp
  src/runtime/damage.cpp)
target_include_directories(tob_runtime PUBLIC ${PROJECT_SOURCE_DIR}/src)
# The game's own files are read and written one way (content, sounds and stores alike).
add_library(tob_files STATIC src/platform/safe_file.cpp)
target_include_directories(tob_files PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tob_runtime PUBLIC tob_numbers nlohmann_json::nlohmann_json tob_files)

add_library(tob_platform STATIC
  src/platform/content_location.cpp
  src/platform/file_store.cpp
  src/platform/number_text.cpp
  src/platform/utf8.cpp
  src/platform/links.cpp
  src/platform/service_names.cpp
  src/platform/settings.cpp
  src/platform/virtual_sound.cpp
  src/platform/memory_release.cpp)
target_link_libraries(tob_platform PUBLIC tob_runtime tob_wav)

add_executable(runtime_tests
  tests/runtime/listeners_test.cpp
  tests/runtime/timeline_test.cpp
  tests/runtime/time_test.cpp
  tests/runtime/pointer_test.cpp
  tests/runtime/library_test.cpp
  tests/runtime/content_paths_test.cpp
  tests/platform/file_store_test.cpp
  tests/platform/number_text_test.cpp
  tests/runtime/read_number_test.cpp
  tests/platform/links_test.cpp)
target_link_libraries(runtime_tests PRIVATE tob_platform GTest::gtest_main)
gtest_discover_tests(runtime_tests)
