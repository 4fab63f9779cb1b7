# The SDL2 front end: the stage renderer, the window app, real sound, the link
# opener, offscreen rendering, their tests, benchmarks and a small demo.
include_guard(GLOBAL)

add_library(tob_frontend STATIC
  src/frontend/tessellate.cpp
  src/frontend/stage_renderer.cpp
  src/frontend/font_check.cpp
  src/frontend/png_file.cpp
  src/frontend/picture_header.cpp
  src/frontend/offscreen.cpp
  src/frontend/window_app.cpp
  src/frontend/game_window.cpp
  src/frontend/sdl_input.cpp
  src/frontend/window_loop.cpp
  src/frontend/system_links.cpp
  src/frontend/mixer_sound.cpp
  src/frontend/mix_limiter.cpp)
target_include_directories(tob_frontend PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tob_frontend PUBLIC tob_runtime tob_platform tob_wav PkgConfig::SDL2)
add_dependencies(tob_frontend fonts)
# Names read aloud on the desktop (scripts/setup.sh installs the library).
pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
target_sources(tob_frontend PRIVATE src/frontend/espeak_speech.cpp)
target_link_libraries(tob_frontend PUBLIC PkgConfig::ESPEAK_NG)

file(GLOB TOBRENNA_FRONTEND_TEST_SOURCES CONFIGURE_DEPENDS tests/frontend/*_test.cpp)
add_executable(frontend_tests ${TOBRENNA_FRONTEND_TEST_SOURCES})
target_link_libraries(frontend_tests PRIVATE tob_frontend PkgConfig::SDL2 GTest::gtest_main)
tobrenna_test_reads_content(frontend_tests)
add_dependencies(frontend_tests fonts sounds)
# Offscreen rendering and the dummy audio driver need no display or sound card.
gtest_discover_tests(frontend_tests
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

if(benchmark_FOUND)
  add_executable(frontend_bench bench/frontend_bench.cpp)
  target_link_libraries(frontend_bench PRIVATE tob_frontend benchmark::benchmark)
  tobrenna_test_reads_content(frontend_bench)
  add_dependencies(frontend_bench fonts)
endif()

# A small window showing a few clips, for trying the window code by hand.
add_executable(frontend_demo src/frontend/demo_main.cpp)
target_link_libraries(frontend_demo PRIVATE tob_frontend)

# A window that only waits for events: what bench/idle_cpu.sh compares the game with.
add_executable(idle_window bench/idle_window.cpp)
target_link_libraries(idle_window PRIVATE PkgConfig::SDL2)
