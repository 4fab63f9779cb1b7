# The game itself, the executable and the game's tests. One library a folder: the
# game's subsystems; the local stand-ins for the outside services (used only by the
# app); the app, which assembles the game for the window and headless; the driver.

include(cmake/build_version.cmake)

add_library(tob_game STATIC
  src/shell/root_screen.cpp
  src/shell/screens.cpp
  src/shell/game_state.cpp
  src/shell/saved_game_check.cpp
  src/shell/game_setup.cpp
  src/shell/sound_cues.cpp
  src/shell/keyboard_play.cpp
  src/shell/sound_settings.cpp
  src/shell/read_aloud.cpp
  src/questions/question_view.cpp
  src/questions/deck.cpp
  src/questions/level_setup.cpp
  src/play/score.cpp
  src/play/answering.cpp
  src/play/countdown.cpp
  src/play/hint_stickers.cpp
  src/play/restart.cpp
  src/tutorial/tutorial.cpp
  src/services/advertising.cpp
  src/services/game_services.cpp
  src/services/sharing.cpp
  src/services/credits.cpp
  src/widgets/music_player.cpp
  src/widgets/volume_slider.cpp)
target_link_libraries(tob_game PUBLIC tob_platform tob_catalogue)

add_library(tob_standins STATIC
  src/standins/house_ads.cpp
  src/standins/local_games.cpp)
target_link_libraries(tob_standins PUBLIC tob_platform tob_catalogue)

add_library(tob_app STATIC
  src/app/assembled_game.cpp
  src/app/command_line.cpp
  src/app/content_check.cpp
  src/app/content_loader.cpp
  src/app/error_report.cpp
  src/app/headless_world.cpp
  src/app/saving_notice.cpp
  src/app/windowed_game.cpp
  ${TOBRENNA_VERSION_SOURCE})
target_link_libraries(tob_app PUBLIC tob_game tob_standins tob_frontend)
add_dependencies(tob_app build-version)

add_library(tob_driver STATIC src/driver/script_driver.cpp src/driver/headless_run.cpp src/driver/window_script.cpp)
target_link_libraries(tob_driver PUBLIC tob_app)

add_executable(tobrenna src/main.cpp)
target_link_libraries(tobrenna PRIVATE tob_app tob_driver)
# The game needs its content folder: data, pictures, sounds and fonts.
add_dependencies(tobrenna content pictures sounds fonts content-manifest)

file(GLOB TOBRENNA_GAME_TEST_SOURCES CONFIGURE_DEPENDS tests/game/*_test.cpp tests/standins/*_test.cpp)
add_executable(game_tests ${TOBRENNA_GAME_TEST_SOURCES})
target_include_directories(game_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/game)
target_link_libraries(game_tests PRIVATE tob_driver GTest::gtest_main)
tobrenna_test_reads_content(game_tests)
add_dependencies(game_tests sounds pictures)
gtest_discover_tests(game_tests DISCOVERY_TIMEOUT 60)

# The app's own parts: the command line, the content folder's check and the top-level error report.
add_executable(app_tests tests/app/command_line_test.cpp tests/app/content_check_test.cpp
                         tests/app/error_report_test.cpp tests/app/saving_notice_test.cpp)
target_link_libraries(app_tests PRIVATE tob_app GTest::gtest_main)
gtest_discover_tests(app_tests)

# The built game as a process.
add_executable(binary_tests tests/app/binary_test.cpp)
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
