# Builds the quiz pictures (001.png = tutorial, NNN.png = question NNN-1) and
# their CREDITS.txt into ${TOBRENNA_CONTENT_BUILD_DIR}/pictures from the icon
# packages listed in tools/pictures and the Debian clip-art packages named in
# content/catalogue.json. Needs node/npm and rsvg-convert (librsvg2-bin).

get_filename_component(TOBRENNA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
find_program(TOBRENNA_NPM npm REQUIRED)
find_program(TOBRENNA_NODE NAMES node nodejs REQUIRED)
find_program(TOBRENNA_RSVG rsvg-convert REQUIRED)

set(_pictures_tools ${TOBRENNA_ROOT}/tools/pictures)
set(_pictures_stamp_dir ${CMAKE_BINARY_DIR}/pictures-stamps)
set(_npm_stamp ${_pictures_stamp_dir}/npm-ci.stamp)
set(_pictures_stamp ${_pictures_stamp_dir}/pictures.stamp)

# npm ci runs again only when the lock file changes (or node_modules is gone,
# which removes the marker npm writes there).
add_custom_command(
  OUTPUT ${_npm_stamp} ${_pictures_tools}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pictures_stamp_dir}
  COMMAND ${TOBRENNA_NPM} ci --no-audit --no-fund
  COMMAND ${CMAKE_COMMAND} -E touch ${_npm_stamp}
  WORKING_DIRECTORY ${_pictures_tools}
  DEPENDS ${_pictures_tools}/package-lock.json ${_pictures_tools}/package.json
  COMMENT "Installing picture source packages (npm ci in tools/pictures)"
  VERBATIM)

add_custom_command(
  OUTPUT ${_pictures_stamp}
  COMMAND ${TOBRENNA_NODE} ${_pictures_tools}/build-pictures.mjs ${TOBRENNA_ROOT}/content/catalogue.json ${TOBRENNA_CONTENT_BUILD_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${_pictures_stamp}
  WORKING_DIRECTORY ${_pictures_tools}
  DEPENDS ${_npm_stamp}
          ${TOBRENNA_ROOT}/content/catalogue.json
          ${_pictures_tools}/build-pictures.mjs
          ${_pictures_tools}/package-lock.json
  COMMENT "Building quiz pictures into ${TOBRENNA_CONTENT_BUILD_DIR}/pictures"
  VERBATIM)

add_custom_target(pictures ALL DEPENDS ${_pictures_stamp})

# Picture pages for checking the set by eye: cmake --build <dir> --target contact-sheets
add_custom_target(contact-sheets
  COMMAND ${TOBRENNA_NODE} ${_pictures_tools}/contact-sheet.mjs ${TOBRENNA_ROOT}/content/catalogue.json
          ${TOBRENNA_CONTENT_BUILD_DIR}/pictures ${CMAKE_BINARY_DIR}
  DEPENDS pictures
  VERBATIM)
