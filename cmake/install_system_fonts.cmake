# Run by the install, after the content folder is in: its fonts become links to the
# system's font files, and the installed manifest.txt marks them "-": their size is
# their package's, which an update of that package may change. The game checks that
# they are there, and before it draws, that they are fonts. The fonts' licences are
# their packages' own (/usr/share/doc/PACKAGE/copyright): no copy is installed.
#   TOBRENNA_FONT_LINKS          "ROLE.ttf|/usr/share/fonts/.../FILE.ttf" entries
#   TOBRENNA_INSTALLED_CONTENT   the content folder below the prefix
cmake_minimum_required(VERSION 3.20)
set(content "${CMAKE_INSTALL_PREFIX}/${TOBRENNA_INSTALLED_CONTENT}")
set(staged "$ENV{DESTDIR}${content}")
set(manifest "${staged}/manifest.txt")
file(READ "${manifest}" text)
foreach(entry IN LISTS TOBRENNA_FONT_LINKS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 role)
  list(GET parts 1 font)
  # Within the prefix the link is relative, as Debian has it inside /usr; else absolute.
  cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${font}" NORMALIZE inside)
  if(inside)
    file(RELATIVE_PATH target "${content}/fonts" "${font}")
  else()
    set(target "${font}")
  endif()
  set(link "${staged}/fonts/${role}")
  message(STATUS "Installing: ${link} -> ${target}")
  file(REMOVE "${link}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
  string(REPLACE "." "\\." pattern "fonts/${role}")
  string(REGEX REPLACE "(^|\n)[0-9]+ ${pattern}\n" "\\1- fonts/${role}\n" text "${text}")
endforeach()
string(REGEX REPLACE "(^|\n)[0-9]+ fonts/LICENSES/[^\n]*" "" text "${text}")
file(WRITE "${manifest}" "${text}")
