# The SDL2 front end: the stage renderer, the window app, real sound, the link
# opener, offscreen rendering, their tests, benchmarks and a small demo.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/fonts.cmake)

set(TOBRENNA_FRONTEND_SOURCES
    ${CMAKE_SOURCE_DIR}/src/frontend/tessellate.cpp
    ${CMAKE_SOURCE_DIR}/src/frontend/stage_renderer.cpp
    ${CMAKE_SOURCE_DIR}/src/frontend/offscreen.cpp
    ${CMAKE_SOURCE_DIR}/src/frontend/window_app.cpp
    ${CMAKE_SOURCE_DIR}/src/frontend/system_links.cpp)
# Real sound needs the WAV reader.
if(TARGET tob_wav)
  list(APPEND TOBRENNA_FRONTEND_SOURCES ${CMAKE_SOURCE_DIR}/src/frontend/mixer_sound.cpp)
endif()

add_library(tob_frontend STATIC ${TOBRENNA_FRONTEND_SOURCES})
target_include_directories(tob_frontend PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tob_frontend PUBLIC tob_runtime tob_platform PkgConfig::SDL2)
if(TARGET tob_wav)
  target_link_libraries(tob_frontend PUBLIC tob_wav)
endif()
add_dependencies(tob_frontend fonts)

file(GLOB TOBRENNA_FRONTEND_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/frontend/*_test.cpp)
if(NOT TARGET tob_wav)
  list(FILTER TOBRENNA_FRONTEND_TEST_SOURCES EXCLUDE REGEX "mixer_sound_test\\.cpp$")
endif()
add_executable(frontend_tests ${TOBRENNA_FRONTEND_TEST_SOURCES})
target_link_libraries(frontend_tests PRIVATE tob_frontend PkgConfig::SDL2 GTest::gtest_main)
add_dependencies(frontend_tests fonts)
include(GoogleTest)
# Offscreen rendering and the dummy audio driver need no display or sound card.
gtest_discover_tests(frontend_tests
  PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")

if(benchmark_FOUND)
  add_executable(frontend_bench ${CMAKE_SOURCE_DIR}/bench/frontend_bench.cpp)
  target_link_libraries(frontend_bench PRIVATE tob_frontend benchmark::benchmark)
  add_dependencies(frontend_bench fonts)
endif()

# A small window showing a few clips, for trying the window code by hand.
add_executable(frontend_demo ${CMAKE_SOURCE_DIR}/src/frontend/demo_main.cpp)
target_link_libraries(frontend_demo PRIVATE tob_frontend)
