# Sounds: the synthesizer that makes every sound of the game at build time, and the
# tests of it and of the reader the game loads them with (tob_wav: cmake/libraries.cmake).

# The voices, the recipes and the loudness meter are a library: the tests measure the
# voices and the built files with the same meter the synthesizer levels them with.
file(GLOB TOBRENNA_SYNTH_SOURCES CONFIGURE_DEPENDS tools/synth/*.cpp)
list(FILTER TOBRENNA_SYNTH_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(tob_synth STATIC ${TOBRENNA_SYNTH_SOURCES})
target_include_directories(tob_synth PUBLIC ${PROJECT_SOURCE_DIR}/tools/synth)
target_link_libraries(tob_synth PUBLIC tob_numbers)
# Summing harmonics and oversampling peaks is heavy arithmetic: optimised in every build
# (a debug or sanitizer build too), so making the sounds stays a matter of seconds.
target_compile_options(tob_synth PRIVATE -O2)
add_executable(tobrenna-synth tools/synth/main.cpp)
target_link_libraries(tobrenna-synth PRIVATE tob_synth)

set(TOBRENNA_SOUND_FILES
    gamebuttons.wav aaawrong.wav aaacorrect.wav shutter.wav timersound.wav stickersound.wav
    titlescreennext.wav winds.wav onestar.wav great.wav fivestars.wav music.wav)
set(TOBRENNA_SOUND_OUTPUTS "")
foreach(sound IN LISTS TOBRENNA_SOUND_FILES)
  list(APPEND TOBRENNA_SOUND_OUTPUTS ${TOBRENNA_CONTENT_BUILD_DIR}/sounds/${sound})
endforeach()

add_custom_command(
  OUTPUT ${TOBRENNA_SOUND_OUTPUTS}
  COMMAND tobrenna-synth ${TOBRENNA_CONTENT_BUILD_DIR}
  DEPENDS tobrenna-synth
  COMMENT "Synthesizing the game's sounds"
  VERBATIM)
add_custom_target(sounds ALL DEPENDS ${TOBRENNA_SOUND_OUTPUTS})

file(GLOB TOBRENNA_SOUND_TEST_SOURCES CONFIGURE_DEPENDS tests/sounds/*.cpp)
add_executable(sound_tests ${TOBRENNA_SOUND_TEST_SOURCES})
target_link_libraries(sound_tests PRIVATE tob_wav tob_synth GTest::gtest_main)
target_compile_definitions(sound_tests PRIVATE TOBRENNA_SYNTH_EXE="$<TARGET_FILE:tobrenna-synth>")
tobrenna_test_reads_content(sound_tests)
add_dependencies(sound_tests sounds)
# An Ogg Vorbis copy of one sound, as the web content carries it, for the decoder's test.
find_program(TOBRENNA_OGGENC oggenc)
if(TOBRENNA_OGGENC)
  set(_ogg_fixture ${PROJECT_BINARY_DIR}/test-fixtures/winds.ogg)
  add_custom_command(
    OUTPUT ${_ogg_fixture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/test-fixtures
    COMMAND ${TOBRENNA_OGGENC} --quiet -q 4 -o ${_ogg_fixture} ${TOBRENNA_CONTENT_BUILD_DIR}/sounds/winds.wav
    DEPENDS ${TOBRENNA_CONTENT_BUILD_DIR}/sounds/winds.wav
    VERBATIM)
  add_custom_target(ogg-fixture DEPENDS ${_ogg_fixture})
  add_dependencies(sound_tests ogg-fixture)
  target_compile_definitions(sound_tests PRIVATE TOBRENNA_OGG_FIXTURE="${_ogg_fixture}")
endif()
gtest_discover_tests(sound_tests)
