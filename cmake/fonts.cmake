# Fonts: copied at build time from the system's Debian font packages into the
# build's content folder, with each package's licence beside them (an installed
# game links to the system's files instead).
#   display.ttf   Comfortaa Bold   (fonts-comfortaa)
#   body.ttf      Lato Regular     (fonts-lato)
#   body-bold.ttf Lato Bold        (fonts-lato)
include_guard(GLOBAL)

set(TOBRENNA_FONT_DIR ${TOBRENNA_CONTENT_BUILD_DIR}/fonts)

# role file name, font file searched for, package that ships it
set(TOBRENNA_FONTS
    "display.ttf|Comfortaa-Bold.ttf|fonts-comfortaa|comfortaa"
    "body.ttf|Lato-Regular.ttf|fonts-lato|lato"
    "body-bold.ttf|Lato-Bold.ttf|fonts-lato|lato")

set(TOBRENNA_FONT_OUTPUTS "")
set(TOBRENNA_FONT_COMMANDS "")
set(TOBRENNA_FONT_PACKAGES "")
foreach(entry IN LISTS TOBRENNA_FONTS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 role_file)
  list(GET parts 1 font_file)
  list(GET parts 2 package)
  list(GET parts 3 family_dir)
  find_file(TOBRENNA_FONT_${font_file} ${font_file}
            PATHS /usr/share/fonts/truetype/${family_dir} /usr/share/fonts/truetype /usr/share/fonts
            NO_DEFAULT_PATH)
  if(NOT TOBRENNA_FONT_${font_file})
    message(FATAL_ERROR "The font ${font_file} is missing: install the Debian package ${package} "
                        "(apt-get install ${package}).")
  endif()
  list(APPEND TOBRENNA_FONT_OUTPUTS ${TOBRENNA_FONT_DIR}/${role_file})
  list(APPEND TOBRENNA_FONT_COMMANDS
       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOBRENNA_FONT_${font_file}} ${TOBRENNA_FONT_DIR}/${role_file})
  list(APPEND TOBRENNA_FONT_SOURCES ${TOBRENNA_FONT_${font_file}})
  list(APPEND TOBRENNA_FONT_PACKAGES ${package})
  # The install links to the system's file instead (cmake/install_system_fonts.cmake).
  list(APPEND TOBRENNA_FONT_LINKS "${role_file}|${TOBRENNA_FONT_${font_file}}")
endforeach()

list(REMOVE_DUPLICATES TOBRENNA_FONT_PACKAGES)
foreach(package IN LISTS TOBRENNA_FONT_PACKAGES)
  set(licence /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${licence})
    message(FATAL_ERROR "The licence of ${package} (${licence}) is missing: reinstall the Debian package ${package}.")
  endif()
  list(APPEND TOBRENNA_FONT_OUTPUTS ${TOBRENNA_FONT_DIR}/LICENSES/${package}.txt)
  list(APPEND TOBRENNA_FONT_COMMANDS
       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${licence} ${TOBRENNA_FONT_DIR}/LICENSES/${package}.txt)
  list(APPEND TOBRENNA_FONT_SOURCES ${licence})
endforeach()

add_custom_command(
  OUTPUT ${TOBRENNA_FONT_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOBRENNA_FONT_DIR}/LICENSES
  ${TOBRENNA_FONT_COMMANDS}
  DEPENDS ${TOBRENNA_FONT_SOURCES}
  COMMENT "Copying the game's fonts"
  VERBATIM)
add_custom_target(fonts ALL DEPENDS ${TOBRENNA_FONT_OUTPUTS})
