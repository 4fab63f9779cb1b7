# Tests of the browser version (built by scripts/web.sh into build-web/site): its
# scripted driver under node against this build's, and the page in headless Chromium.
# On with -DTOBRENNA_WEB_TESTS=ON (scripts/test.sh, except under --sanitize).
option(TOBRENNA_WEB_TESTS "Test the browser version in build-web/site" OFF)
if(NOT TOBRENNA_WEB_TESTS)
  return()
endif()
set(TOBRENNA_WEB_SITE ${PROJECT_SOURCE_DIR}/build-web/site CACHE PATH "The browser version's site")
find_program(TOBRENNA_NODE_FOR_WEB NAMES node nodejs REQUIRED)

add_test(NAME web_driver_parity
         COMMAND ${TOBRENNA_BASH} ${PROJECT_SOURCE_DIR}/tests/web/driver_parity.sh $<TARGET_FILE:tobrenna>
                 ${TOBRENNA_WEB_SITE}/tobrenna.js)
set_tests_properties(web_driver_parity PROPERTIES TIMEOUT 300 LABELS web)

add_test(NAME web_browser
         COMMAND ${TOBRENNA_NODE_FOR_WEB} ${PROJECT_SOURCE_DIR}/tests/web/browser_test.mjs ${TOBRENNA_WEB_SITE}
                 ${PROJECT_BINARY_DIR}/web-browser $<TARGET_FILE:png_check>)
set_tests_properties(web_browser PROPERTIES TIMEOUT 300 LABELS web RUN_SERIAL TRUE)

# The site's icons as its manifest declares them: any and maskable, the maskable's mark
# inside the safe circle.
add_test(NAME web_icons COMMAND $<TARGET_FILE:icon_check> ${TOBRENNA_WEB_SITE})
set_tests_properties(web_icons PROPERTIES TIMEOUT 60 LABELS web)

# The page as a phone's browser installs it (the manifest as Chromium reads it) and as
# assistive technology reads it (the canvas's name, the live text through a first run).
add_test(NAME web_page
         COMMAND ${TOBRENNA_NODE_FOR_WEB} ${PROJECT_SOURCE_DIR}/tests/web/page_test.mjs ${TOBRENNA_WEB_SITE}
                 ${PROJECT_BINARY_DIR}/web-page)
set_tests_properties(web_page PROPERTIES TIMEOUT 300 LABELS web RUN_SERIAL TRUE)

# The browser version's Ogg Vorbis sounds: as loud as the WAVs they are made from, with
# their true peaks under -3 dBTP.
add_test(NAME web_sound_levels COMMAND sound_tests --gtest_filter=WebSounds.*)
set_tests_properties(web_sound_levels PROPERTIES LABELS web
                     ENVIRONMENT "TOBRENNA_WEB_SOUNDS=${PROJECT_SOURCE_DIR}/build-web/content/sounds")

add_test(NAME web_first_visit
         COMMAND ${TOBRENNA_NODE_FOR_WEB} ${PROJECT_SOURCE_DIR}/tests/web/first_visit_test.mjs ${TOBRENNA_WEB_SITE})
set_tests_properties(web_first_visit PROPERTIES TIMEOUT 300 LABELS web RUN_SERIAL TRUE)

# The saved progress when the browser's storage fails, pages side by side, records the game
# did not write, and a deploy whose server sends a wrong file.
add_test(NAME web_storage
         COMMAND ${TOBRENNA_NODE_FOR_WEB} ${PROJECT_SOURCE_DIR}/tests/web/storage_test.mjs ${TOBRENNA_WEB_SITE}
                 ${PROJECT_BINARY_DIR}/web-storage)
set_tests_properties(web_storage PROPERTIES TIMEOUT 400 LABELS web RUN_SERIAL TRUE)

# Phones held sideways: every control tapped by a finger, the phone turned upright and back.
add_test(NAME web_phone COMMAND ${TOBRENNA_NODE_FOR_WEB} ${PROJECT_SOURCE_DIR}/tests/web/phone_test.mjs ${TOBRENNA_WEB_SITE})
set_tests_properties(web_phone PROPERTIES TIMEOUT 480 LABELS web RUN_SERIAL TRUE)

# The main road (load, title, Play, the preloader, the tutorial, a question answered, the
# result panel, Next) in the other engines phones use: Firefox ESR over WebDriver BiDi and
# WebKitGTK through WebKitWebDriver, each in a window on a virtual display (for WebGL), at
# a phone's density (Firefox 2.6 device pixels a CSS pixel, WebKit 2: GTK scales by whole
# numbers).
find_program(TOBRENNA_XVFB_RUN NAMES xvfb-run REQUIRED)
foreach(engine firefox webkit)
  add_test(NAME web_${engine}
           COMMAND ${TOBRENNA_XVFB_RUN} -a -s "-screen 0 1920x1200x24" ${TOBRENNA_NODE_FOR_WEB}
                   ${PROJECT_SOURCE_DIR}/tests/web/engines_test.mjs ${engine} ${TOBRENNA_WEB_SITE})
  set_tests_properties(web_${engine} PROPERTIES TIMEOUT 300 LABELS web RUN_SERIAL TRUE)
endforeach()
set_tests_properties(web_webkit PROPERTIES ENVIRONMENT GDK_SCALE=2)
