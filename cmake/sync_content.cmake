# Mirrors the source tree's content/ into the build's content folder: copies what
# changed and removes the copies of files that left content/, so a renamed screen
# file is not loaded twice. Files the build makes there (pictures, sounds, fonts)
# are left alone: only the copies listed in RECORD are ever removed.
#   -DSOURCE=... -DDEST=... -DRECORD=...
cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/*)
list(SORT files)
if(EXISTS ${RECORD})
  file(STRINGS ${RECORD} copied)
  foreach(file IN LISTS copied)
    if(NOT file IN_LIST files)
      file(REMOVE ${DEST}/${file})
    endif()
  endforeach()
endif()
foreach(file IN LISTS files)
  get_filename_component(dir ${DEST}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${SOURCE}/${file} ${DEST}/${file} ONLY_IF_DIFFERENT)
endforeach()
list(JOIN files "\n" text)
file(WRITE ${RECORD} "${text}\n")
