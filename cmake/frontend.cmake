# The SDL2 front end's tests, benchmarks and a small demo (the library, tob_frontend:
# cmake/libraries.cmake).
include_guard(GLOBAL)

# The front end draws with the fonts the build copies.
add_dependencies(tob_frontend fonts)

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
