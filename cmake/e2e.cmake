# End-to-end checks of the built game: the screens rendered through the scripted
# driver, and a small PNG checker for the screenshots.
add_executable(png_check tests/e2e/png_check.cpp)
target_link_libraries(png_check PRIVATE PkgConfig::SDL2)
target_include_directories(png_check PRIVATE ${PROJECT_SOURCE_DIR}/tests)

find_program(TOBRENNA_BASH bash REQUIRED)
add_test(NAME screens_render
         COMMAND ${TOBRENNA_BASH} ${PROJECT_SOURCE_DIR}/tests/e2e/screens_render.sh
                 $<TARGET_FILE:tobrenna> $<TARGET_FILE:png_check> ${PROJECT_BINARY_DIR}/e2e-screens)
set_tests_properties(screens_render PROPERTIES TIMEOUT 120 LABELS e2e)
