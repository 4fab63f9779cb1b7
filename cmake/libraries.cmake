# The game's code as libraries, lowest first: each links only libraries named before it.
#   tob_numbers, tob_files, tob_wav  reading numbers from text; the game's own files; the sound files
#   tob_runtime, tob_platform        the display runtime; what the game asks of the machine
#   tob_catalogue, tob_frontend      the question catalogue; SDL drawing, window and sound
#   tob_screen                       the game screen as the game's parts reach it
#   tob_play, tob_questions          the play of a level; the questions and the level's set-up
#   tob_tutorial, tob_services       the tutorial; the ads, game services, sharing, review and credits
#   tob_widgets                      the music player and the volume slider
#   tob_shell, tob_standins          the root object composing the parts; the stand-ins for the outside services
#   tob_app, tob_driver              the game assembled; the scripted driver
# The desktop build and the browser build are made of these same libraries. Each brings
# PkgConfig::SDL2 (SDL2 with its image, font and mixer libraries) and
# nlohmann_json::nlohmann_json, and adds its own entry; what only the desktop has is
# added below where it is not the browser build (EMSCRIPTEN).
include_guard(GLOBAL)
include(cmake/build_version.cmake)

# The one way the game reads a number from text, a library of its own so the synthesizer
# reads its notes' beats by it without depending on the rest of the runtime.
add_library(tob_numbers STATIC src/runtime/read_number.cpp)
target_include_directories(tob_numbers PUBLIC ${PROJECT_SOURCE_DIR}/src)

# The game's own files are read and written one way (content, sounds and stores alike).
add_library(tob_files STATIC src/files/safe_file.cpp)
target_include_directories(tob_files PUBLIC ${PROJECT_SOURCE_DIR}/src)

# The sound files: WAV and Ogg Vorbis, and their peaks.
add_library(tob_wav STATIC src/platform/wav_file.cpp src/platform/mapped_file.cpp src/platform/peak_index.cpp
  src/platform/sound_file.cpp src/platform/ogg_stream.cpp src/platform/stb_vorbis_impl.cpp)
# The Ogg Vorbis decoder is Debian's libstb, not our code: its warnings are not ours to fix.
set_source_files_properties(src/platform/stb_vorbis_impl.cpp PROPERTIES COMPILE_OPTIONS -w)
target_include_directories(tob_wav PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tob_wav PUBLIC tob_files)

# The display runtime, headless.
add_library(tob_runtime STATIC
  src/runtime/clip.cpp
  src/runtime/library.cpp
  src/runtime/event_loop.cpp
  src/runtime/tween.cpp
  src/runtime/stage.cpp
  src/runtime/damage.cpp)
target_include_directories(tob_runtime PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tob_runtime PUBLIC tob_numbers nlohmann_json::nlohmann_json tob_files)

# The platform layer: what the game asks of the machine, and the recording doubles.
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

# The question catalogue reader and validator.
add_library(tob_catalogue STATIC src/questions/catalogue.cpp)
target_include_directories(tob_catalogue PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tob_catalogue PUBLIC nlohmann_json::nlohmann_json tob_files)

# The SDL2 front end: the stage renderer, the window and its loop, real sound.
add_library(tob_frontend STATIC
  src/frontend/tessellate.cpp
  src/frontend/sdl_handles.cpp
  src/frontend/shape_cache.cpp
  src/frontend/kept_textures.cpp
  src/frontend/picture_cache.cpp
  src/frontend/text_cache.cpp
  src/frontend/damage_planner.cpp
  src/frontend/stage_renderer.cpp
  src/frontend/font_check.cpp
  src/frontend/png_file.cpp
  src/frontend/picture_header.cpp
  src/frontend/offscreen.cpp
  src/frontend/window_app.cpp
  src/frontend/game_window.cpp
  src/frontend/sdl_input.cpp
  src/frontend/window_loop.cpp
  src/frontend/mixer_sound.cpp
  src/frontend/mix_limiter.cpp)
target_include_directories(tob_frontend PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tob_frontend PUBLIC tob_runtime tob_platform tob_wav PkgConfig::SDL2)
if(NOT EMSCRIPTEN)
  # The desktop's own: links opened with xdg-open, names read aloud with espeak-ng
  # (scripts/setup.sh installs the library).
  pkg_check_modules(ESPEAK_NG REQUIRED IMPORTED_TARGET espeak-ng)
  target_sources(tob_frontend PRIVATE src/frontend/system_links.cpp src/frontend/espeak_speech.cpp)
  target_link_libraries(tob_frontend PUBLIC PkgConfig::ESPEAK_NG)
endif()

# The game screen as the game's parts reach it: its objects by path, and timeouts that
# end with their owner or with the visit of the game screen.
add_library(tob_screen STATIC
  src/screen/game_screen.cpp
  src/screen/exit_on_deactivation.cpp
  src/screen/sound_cues.cpp
  src/screen/read_aloud.cpp)
target_link_libraries(tob_screen PUBLIC tob_platform)

# The play of a level: the countdown, the score, the hint and leaves, the answers, the
# tally and the restart.
add_library(tob_play STATIC
  src/play/countdown.cpp
  src/play/scoring.cpp
  src/play/hint_stickers.cpp
  src/play/answering.cpp
  src/play/tally.cpp
  src/play/restart.cpp)
target_link_libraries(tob_play PUBLIC tob_screen)

# The questions on the screen: the deck, the question view and the level's set-up.
add_library(tob_questions STATIC
  src/questions/deck.cpp
  src/questions/question_view.cpp
  src/questions/level_setup.cpp)
target_link_libraries(tob_questions PUBLIC tob_play tob_catalogue)

# The widgets: the music player and the volume slider.
add_library(tob_widgets STATIC
  src/widgets/music_player.cpp
  src/widgets/volume_slider.cpp)
target_link_libraries(tob_widgets PUBLIC tob_platform)

# The tutorial's panels.
add_library(tob_tutorial STATIC src/tutorial/tutorial.cpp)
target_link_libraries(tob_tutorial PUBLIC tob_questions)

# The services: the ad placements, sign-in, best scores and achievements, sharing and the
# help panel, the review prompt and the credits.
add_library(tob_services STATIC
  src/services/advertising.cpp
  src/services/game_services.cpp
  src/services/sharing.cpp
  src/services/credits.cpp
  src/services/review_prompt.cpp)
target_link_libraries(tob_services PUBLIC tob_play tob_catalogue)

# The shell: the root object composing the parts, its four screens, the saved progress
# read back, the sound settings, keyboard play, the Back key, the title's sounds and the
# game screen's wiring.
add_library(tob_shell STATIC
  src/shell/root_screen.cpp
  src/shell/screens.cpp
  src/shell/game_state.cpp
  src/shell/saved_game_check.cpp
  src/shell/game_setup.cpp
  src/shell/keyboard_play.cpp
  src/shell/sound_settings.cpp
  src/shell/back_key.cpp
  src/shell/title_sounds.cpp)
target_link_libraries(tob_shell PUBLIC tob_questions tob_tutorial tob_services)

# The local stand-ins for the outside services (used only by the app).
add_library(tob_standins STATIC
  src/standins/house_ads.cpp
  src/standins/local_games.cpp)
target_link_libraries(tob_standins PUBLIC tob_platform tob_catalogue)

# The app: the game assembled for the window, the browser and headless.
add_library(tob_app STATIC
  src/app/assembled_game.cpp
  src/app/command_line.cpp
  src/app/content_check.cpp
  src/app/content_loader.cpp
  src/app/error_report.cpp
  src/app/headless_world.cpp
  src/app/saving_notice.cpp
  ${TOBRENNA_VERSION_SOURCE})
target_link_libraries(tob_app PUBLIC tob_shell tob_widgets tob_standins tob_frontend)
add_dependencies(tob_app build-version)
if(NOT EMSCRIPTEN)
  target_sources(tob_app PRIVATE src/app/windowed_game.cpp)
endif()

# The scripted driver, headless or in a window.
add_library(tob_driver STATIC src/driver/script_driver.cpp src/driver/headless_run.cpp src/driver/window_script.cpp)
target_link_libraries(tob_driver PUBLIC tob_app)
