# Writes manifest.txt into the build's content folder: every file with its size,
# so that the game can say which file is missing or damaged before it starts.
# Rewritten only when its text changes.   -DCONTENT_DIR=...
cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE files RELATIVE ${CONTENT_DIR} ${CONTENT_DIR}/*)
list(REMOVE_ITEM files manifest.txt)
list(SORT files)
set(text "# Tobrenna's content: size in bytes (- for a file of the system's), then the file. Written by the build.\n")
foreach(file IN LISTS files)
  file(SIZE ${CONTENT_DIR}/${file} size)
  string(APPEND text "${size} ${file}\n")
endforeach()
set(manifest ${CONTENT_DIR}/manifest.txt)
if(EXISTS ${manifest})
  file(READ ${manifest} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${manifest} "${text}")
endif()
