# Builds the quiz pictures (001.png = tutorial, NNN.png = question NNN-1) and
# their CREDITS.txt into ${TOBRENNA_CONTENT_BUILD_DIR}/pictures from the icon
# packages listed in tools/pictures and the Debian clip-art packages named in
# content/catalogue.json. Needs node/npm and rsvg-convert (librsvg2-bin).

find_program(TOBRENNA_NPM npm REQUIRED)
find_program(TOBRENNA_NODE NAMES node nodejs REQUIRED)
find_program(TOBRENNA_RSVG rsvg-convert REQUIRED)

set(_pictures_tools ${PROJECT_SOURCE_DIR}/tools/pictures)
set(_pictures_stamp_dir ${PROJECT_BINARY_DIR}/pictures-stamps)
# The npm packages are installed in the build folder, never in the source tree.
set(_pictures_packages ${PROJECT_BINARY_DIR}/picture-packages)
set(_npm_marker ${_pictures_packages}/node_modules/.package-lock.json)
# Made at configure time: Makefile generators enter a command's working folder before
# running its first step, so the folder cannot be made by that step.
file(MAKE_DIRECTORY ${_pictures_packages})
set(_pictures_stamp ${_pictures_stamp_dir}/pictures.stamp)

# npm ci runs again only when the package files change (or node_modules is gone,
# which removes the marker npm writes there).
add_custom_command(
  OUTPUT ${_npm_marker}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pictures_packages}
  COMMAND ${CMAKE_COMMAND} -E copy ${_pictures_tools}/package.json ${_pictures_tools}/package-lock.json
          ${_pictures_packages}
  COMMAND ${TOBRENNA_NPM} ci --no-audit --no-fund
  COMMAND ${CMAKE_COMMAND} -E touch ${_npm_marker}
  WORKING_DIRECTORY ${_pictures_packages}
  DEPENDS ${_pictures_tools}/package-lock.json ${_pictures_tools}/package.json
  COMMENT "Installing picture source packages (npm ci in the build folder)"
  VERBATIM)

# The credits are listed as an output so that a lost content folder is built again.
add_custom_command(
  OUTPUT ${_pictures_stamp} ${TOBRENNA_CONTENT_BUILD_DIR}/pictures/CREDITS.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_pictures_stamp_dir}
  COMMAND ${CMAKE_COMMAND} -E env TOBRENNA_NODE_MODULES=${_pictures_packages}/node_modules
          ${TOBRENNA_NODE} ${_pictures_tools}/build-pictures.mjs ${PROJECT_SOURCE_DIR}/content/catalogue.json
          ${TOBRENNA_CONTENT_BUILD_DIR} ${PROJECT_SOURCE_DIR}/content/pictures.json
  COMMAND ${CMAKE_COMMAND} -E touch ${_pictures_stamp}
  WORKING_DIRECTORY ${_pictures_packages}
  DEPENDS ${_npm_marker}
          ${PROJECT_SOURCE_DIR}/content/catalogue.json
          ${PROJECT_SOURCE_DIR}/content/pictures.json
          ${_pictures_tools}/build-pictures.mjs
          ${_pictures_tools}/raster.mjs
          ${_pictures_tools}/flat-look.mjs
          ${_pictures_tools}/flat-vector.mjs
          ${_pictures_tools}/check-pictures.mjs
          ${_pictures_tools}/png.mjs
          ${_pictures_tools}/package-lock.json
  COMMENT "Building quiz pictures into ${TOBRENNA_CONTENT_BUILD_DIR}/pictures"
  VERBATIM)

add_custom_target(pictures ALL DEPENDS ${_pictures_stamp})

# The cut-out and sticker steps on small made-up pictures, the picture list's
# replacements, the limit on enlarging raster art, the flat look of raster art
# and of drawings shaded with gradients, the steps on a
# drawing's shapes and lines, and the whole built set against the picture checks
# (size, transparent edge, share of the frame).
add_test(NAME pictures.raster COMMAND ${TOBRENNA_NODE} --test ${_pictures_tools}/raster.test.mjs)
add_test(NAME pictures.list COMMAND ${TOBRENNA_NODE} --test ${_pictures_tools}/picture-list.test.mjs)
add_test(NAME pictures.enlargement COMMAND ${TOBRENNA_NODE} --test ${_pictures_tools}/enlargement.test.mjs)
add_test(NAME pictures.flat_look COMMAND ${TOBRENNA_NODE} --test ${_pictures_tools}/flat-look.test.mjs)
add_test(NAME pictures.flat_vector COMMAND ${TOBRENNA_NODE} --test ${_pictures_tools}/flat-vector.test.mjs)
add_test(NAME pictures.drawing_options COMMAND ${TOBRENNA_NODE} --test ${_pictures_tools}/drawing-options.test.mjs)
add_test(NAME pictures.built_set COMMAND ${TOBRENNA_NODE} ${_pictures_tools}/check-pictures.mjs
         ${TOBRENNA_CONTENT_BUILD_DIR}/pictures 201 ${PROJECT_SOURCE_DIR}/content/pictures.json)
set_tests_properties(pictures.raster pictures.list pictures.enlargement pictures.flat_look pictures.flat_vector pictures.drawing_options pictures.built_set PROPERTIES
                     ENVIRONMENT TOBRENNA_NODE_MODULES=${_pictures_packages}/node_modules)

# Picture pages for checking the set by eye: cmake --build <dir> --target contact-sheets
add_custom_target(contact-sheets
  COMMAND ${CMAKE_COMMAND} -E env TOBRENNA_NODE_MODULES=${_pictures_packages}/node_modules ${TOBRENNA_NODE} ${_pictures_tools}/contact-sheet.mjs ${PROJECT_SOURCE_DIR}/content/catalogue.json
          ${TOBRENNA_CONTENT_BUILD_DIR}/pictures ${PROJECT_BINARY_DIR}
  DEPENDS pictures
  WORKING_DIRECTORY ${_pictures_packages}
  VERBATIM)
