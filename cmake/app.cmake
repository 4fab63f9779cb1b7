# The desktop game's executable and the game's tests (the libraries: cmake/libraries.cmake).

add_executable(tobrenna src/main.cpp)
target_link_libraries(tobrenna PRIVATE tob_app tob_driver)
# The game needs its content folder: data, pictures, sounds and fonts.
add_dependencies(tobrenna content pictures sounds fonts content-manifest)

file(GLOB TOBRENNA_GAME_TEST_SOURCES CONFIGURE_DEPENDS tests/game/*_test.cpp tests/standins/*_test.cpp)
add_executable(game_tests ${TOBRENNA_GAME_TEST_SOURCES})
target_include_directories(game_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/game ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(game_tests PRIVATE tob_driver GTest::gtest_main)
tobrenna_test_reads_content(game_tests)
add_dependencies(game_tests sounds pictures)
gtest_discover_tests(game_tests DISCOVERY_TIMEOUT 60)

# The app's own parts: the command line, the content folder's check and the top-level error report.
add_executable(app_tests tests/app/command_line_test.cpp tests/app/content_check_test.cpp
                         tests/app/error_report_test.cpp tests/app/saving_notice_test.cpp)
target_link_libraries(app_tests PRIVATE tob_app GTest::gtest_main)
gtest_discover_tests(app_tests)

# The browser build's strtod against the C library's, linked in its place as it is there.
add_executable(quick_strtod_tests tests/web/quick_strtod_test.cpp src/web/quick_strtod.cpp)
target_link_libraries(quick_strtod_tests PRIVATE GTest::gtest_main)
target_link_options(quick_strtod_tests PRIVATE -Wl,--wrap=strtod)
gtest_discover_tests(quick_strtod_tests)

# The built game as a process.
add_executable(binary_tests tests/app/binary_test.cpp)
target_include_directories(binary_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(binary_tests PRIVATE PkgConfig::SDL2 nlohmann_json::nlohmann_json GTest::gtest_main)
target_compile_definitions(binary_tests PRIVATE TOBRENNA_BINARY="$<TARGET_FILE:tobrenna>"
                                                TOBRENNA_TEST_VERSION="${PROJECT_VERSION}")
tobrenna_test_reads_content(binary_tests)
add_dependencies(binary_tests tobrenna)
gtest_discover_tests(binary_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

if(benchmark_FOUND)
  add_executable(game_bench bench/game_bench.cpp)
  target_link_libraries(game_bench PRIVATE tob_app tob_driver benchmark::benchmark)
  tobrenna_test_reads_content(game_bench)
  add_dependencies(game_bench sounds pictures fonts)
endif()
