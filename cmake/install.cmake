# Installing the game (cmake --install) in the standard layout under any prefix,
# and its two Debian packages (cmake --build build --target package), tobrenna and
# tobrenna-data (the content folder and share/doc/tobrenna-data/):
#   games/tobrenna (bin/ with -DCMAKE_INSTALL_BINDIR=bin)
#   share/tobrenna/                        the content folder (its fonts: links to the system's)
#   share/applications/, share/metainfo/   desktop entry and AppStream metadata
#   share/icons/hicolor/*/apps/            the icon, scalable and in sizes
#   share/man/man6/tobrenna.6.gz           the manual page
#   share/doc/tobrenna/                    copyright, changelog, screenshots

# A game goes to games/, as Debian keeps its games in /usr/games (and /usr/local/games,
# both on its users' PATH). A build folder configured before that rule kept GNUInstallDirs'
# own default (bin) in its cache: that default, never chosen by anyone, moves too.
get_property(_bindir_help CACHE CMAKE_INSTALL_BINDIR PROPERTY HELPSTRING)
if(NOT DEFINED CACHE{TOBRENNA_GAMES_BINDIR_DEFAULT} AND "$CACHE{CMAKE_INSTALL_BINDIR}" STREQUAL "bin"
   AND _bindir_help MATCHES "^User executables")
  unset(CMAKE_INSTALL_BINDIR CACHE)
endif()
set(TOBRENNA_GAMES_BINDIR_DEFAULT ON CACHE INTERNAL "CMAKE_INSTALL_BINDIR defaults to games")
set(CMAKE_INSTALL_BINDIR games CACHE PATH "Where the game's executable is installed (games, or bin)")
include(GNUInstallDirs)

set(TOBRENNA_APP_ID games.tobrenna.tobrenna)
set(TOBRENNA_HOMEPAGE "https://play.google.com/store/apps/developer?id=Tobrenna+Games"
    CACHE STRING "The game's home page, named in its AppStream metadata")
set(TOBRENNA_BUGTRACKER "https://tobrenna.games/support"
    CACHE STRING "Where players report problems, named in the AppStream metadata and the manual page")
set(TOBRENNA_SCREENSHOT_URL "https://tobrenna.games/screenshots"
    CACHE STRING "Where the screenshots of share/doc/tobrenna/screenshots are published")
find_program(TOBRENNA_GZIP gzip REQUIRED)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_out ${PROJECT_BINARY_DIR}/packaging)
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/tobrenna)

# The installed game looks for its content this way from its executable's folder.
file(RELATIVE_PATH _content_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tobrenna)
set_source_files_properties(src/platform/content_location.cpp PROPERTIES
  COMPILE_DEFINITIONS TOBRENNA_INSTALLED_CONTENT="${_content_from_bin}")

# The icon: the screens' art drawn into SVG by our converter, then into PNG sizes.
add_executable(tobrenna-clip-svg tools/icon/clip_to_svg.cpp)
target_link_libraries(tobrenna-clip-svg PRIVATE tob_runtime)
file(GLOB TOBRENNA_SCREEN_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/screens/*.json)
set(TOBRENNA_ICON_SIZES 16 24 32 48 64 128 256 512)
set(_icon_svg ${_out}/icons/scalable/${TOBRENNA_APP_ID}.svg)
set(_icon_outputs ${_icon_svg})
set(_icon_commands "")
foreach(size IN LISTS TOBRENNA_ICON_SIZES)
  set(png ${_out}/icons/${size}x${size}/${TOBRENNA_APP_ID}.png)
  list(APPEND _icon_outputs ${png})
  list(APPEND _icon_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons/${size}x${size}
       COMMAND ${TOBRENNA_RSVG} -w ${size} -h ${size} -o ${png} ${_icon_svg})
endforeach()
add_custom_command(
  OUTPUT ${_icon_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons/scalable
  COMMAND tobrenna-clip-svg ${_icon_svg} AppIcon 256 ${TOBRENNA_SCREEN_FILES}
  ${_icon_commands}
  DEPENDS tobrenna-clip-svg ${TOBRENNA_SCREEN_FILES}
  COMMENT "Drawing the game's icon"
  VERBATIM)

# Store screenshots, taken by the game's own screenshot command.
set(_shots title.png question.png result.png)
set(_shot_outputs "")
foreach(shot IN LISTS _shots)
  list(APPEND _shot_outputs ${_out}/screenshots/${shot})
endforeach()
add_custom_command(
  OUTPUT ${_shot_outputs}
  COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:tobrenna> -DSCRIPT=${_packaging}/screenshots.txt
          -DOUT_DIR=${_out}/screenshots "-DSHOTS=${_shots}" -P ${PROJECT_SOURCE_DIR}/cmake/take_screenshots.cmake
  DEPENDS tobrenna content-manifest ${PROJECT_SOURCE_DIR}/cmake/take_screenshots.cmake ${_packaging}/screenshots.txt
          ${TOBRENNA_SCREEN_FILES} ${PROJECT_SOURCE_DIR}/content/catalogue.json
  COMMENT "Taking the store screenshots"
  VERBATIM)

# The web version's screenshots, for its manifest (the install dialog of a phone's
# browser): the same scenes, taken at the size of a phone held sideways, 915 x 412.
set(_web_shot_outputs "")
foreach(shot IN LISTS _shots)
  list(APPEND _web_shot_outputs ${_out}/web-screenshots/${shot})
endforeach()
add_custom_command(
  OUTPUT ${_web_shot_outputs}
  COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:tobrenna> -DSCRIPT=${_packaging}/screenshots.txt
          -DOUT_DIR=${_out}/web-screenshots "-DSHOTS=${_shots}" -DRENDER_SIZE=915x412
          -P ${PROJECT_SOURCE_DIR}/cmake/take_screenshots.cmake
  DEPENDS tobrenna content-manifest ${PROJECT_SOURCE_DIR}/cmake/take_screenshots.cmake ${_packaging}/screenshots.txt
          ${TOBRENNA_SCREEN_FILES} ${PROJECT_SOURCE_DIR}/content/catalogue.json
  COMMENT "Taking the web version's screenshots"
  VERBATIM)
add_custom_target(web-screenshots DEPENDS ${_web_shot_outputs})

# The checker of the web version's icons (by the manifest, by their pixels).
add_executable(icon_check tests/install/icon_check.cpp)
target_link_libraries(icon_check PRIVATE PkgConfig::SDL2 nlohmann_json::nlohmann_json)
target_include_directories(icon_check PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The metainfo, the manual page (dated by the release) and the copyright file.
configure_file(${_packaging}/${TOBRENNA_APP_ID}.metainfo.xml.in ${_out}/${TOBRENNA_APP_ID}.metainfo.xml @ONLY)
set(TOBRENNA_INSTALLED_CONTENT ${CMAKE_INSTALL_DATADIR}/tobrenna)
file(STRINGS ${_packaging}/${TOBRENNA_APP_ID}.metainfo.xml.in _release REGEX "<release version=")
string(REGEX MATCH "date=\"([0-9-]+)\"" _ "${_release}")
set(TOBRENNA_MANUAL_DATE ${CMAKE_MATCH_1})
configure_file(${_packaging}/tobrenna.6.in ${_out}/tobrenna.6 @ONLY)
add_custom_command(
  OUTPUT ${_out}/tobrenna.6.gz
  COMMAND ${TOBRENNA_GZIP} -9 -n -c ${_out}/tobrenna.6 > ${_out}/tobrenna.6.gz
  DEPENDS ${_out}/tobrenna.6
  VERBATIM)
# The changelog, in Debian's form for a package made by its own authors: its newest
# entry names the version being built.
file(STRINGS ${_packaging}/changelog _newest LIMIT_COUNT 1)
if(NOT _newest MATCHES "^tobrenna \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${_newest}\": its newest entry must be "
                      "\"tobrenna (${PROJECT_VERSION}) ...\", the version being built")
endif()
add_custom_command(
  OUTPUT ${_out}/changelog.gz
  COMMAND ${TOBRENNA_GZIP} -9 -n -c ${_packaging}/changelog > ${_out}/changelog.gz
  DEPENDS ${_packaging}/changelog
  VERBATIM)
add_custom_target(packaging-files ALL DEPENDS ${_icon_outputs} ${_shot_outputs} ${_out}/tobrenna.6.gz
                                              ${_out}/changelog.gz)

# The installed files are checked by the tests: desktop entry, metadata, an install
# into a scratch prefix played from there, and the package's file list.
add_test(NAME install_checks
         COMMAND ${TOBRENNA_BASH} ${PROJECT_SOURCE_DIR}/tests/install/install_checks.sh ${PROJECT_BINARY_DIR}
                 ${PROJECT_BINARY_DIR}/install-checks $<TARGET_FILE:icon_check>)
# It hides the build's content folder for a moment, so nothing else may run beside it.
set_tests_properties(install_checks PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE LABELS install)

# Two parts, two Debian packages, as Debian splits its games: tobrenna, the game for
# its machine's architecture, and tobrenna-data, its content, the same for every one.
install(TARGETS tobrenna RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
# A stripped game (the package's) also leaves out the compilers' notes, as Debian's do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tobrenna\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT game)
# The fonts are the system's, from Debian's font packages (the package depends on
# them): the content folder links to them instead of holding copies and their licences.
install(DIRECTORY ${TOBRENNA_CONTENT_BUILD_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tobrenna COMPONENT data
        REGEX "/fonts/[^/]*\\.ttf$" EXCLUDE REGEX "/fonts/LICENSES$" EXCLUDE)
install(CODE "set(TOBRENNA_FONT_LINKS \"${TOBRENNA_FONT_LINKS}\")
set(TOBRENNA_INSTALLED_CONTENT \"${CMAKE_INSTALL_DATADIR}/tobrenna\")
include(\"${PROJECT_SOURCE_DIR}/cmake/install_system_fonts.cmake\")" COMPONENT data)
install(FILES ${_packaging}/${TOBRENNA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${_out}/${TOBRENNA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
foreach(size IN LISTS TOBRENNA_ICON_SIZES)
  install(FILES ${_out}/icons/${size}x${size}/${TOBRENNA_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${_out}/tobrenna.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${_packaging}/copyright ${_out}/changelog.gz DESTINATION ${_docdir} COMPONENT game)
install(FILES ${_shot_outputs} DESTINATION ${_docdir}/screenshots COMPONENT game)
# Every Debian package has its own copyright and changelog.
install(FILES ${_packaging}/copyright ${_out}/changelog.gz DESTINATION ${_docdir}-data COMPONENT data)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tobrenna)
set(CPACK_PACKAGE_VENDOR "Tobrenna Games")
set(CPACK_PACKAGE_CONTACT "Tobrenna Games <games@tobrenna.games>")
# Each package's description: its summary line, then lines within 80 columns, as
# Debian's tools show them.
set(CPACK_COMPONENT_GAME_DESCRIPTION "picture quiz: peel the leaves, name the animal
Each question shows an animal's picture half hidden under 28 leaves and
four names: tap the right one. Peel leaves off, open the hint, answer
fast for a time bonus and keep a streak going. 200 animals make a game, after
a short tutorial.")
set(CPACK_COMPONENT_DATA_DESCRIPTION "picture quiz: peel the leaves, name the animal (content)
The content of the picture quiz Tobrenna: its question catalogue, the art of
its screens, the pictures of its 200 animals and its sounds. The game itself
is in the package tobrenna.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install runs with the package's own prefix (/usr) under a staging folder, so the
# font links are made as they will lie on the player's machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TOBRENNA_HOMEPAGE})
# The libraries the executable links (SDL2 and its image, font and sound parts, the
# C++ runtime) are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "tobrenna-data (= ${PROJECT_VERSION})")
# The content: for every architecture, with the fonts its content folder links to.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME tobrenna)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME tobrenna-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
list(JOIN TOBRENNA_FONT_PACKAGES ", " CPACK_DEBIAN_DATA_PACKAGE_DEPENDS)
# Links of the game (store pages, share pages) open in the desktop's browser.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_STRIP_FILES ON)
include(CPack)
