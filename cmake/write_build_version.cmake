# Writes the source file that tells the game its version and source revision.
# Run at every build (cmake -P) so the revision follows the checkout; the file
# is rewritten only when its text changes, so nothing is rebuilt needlessly.
#   -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=...
cmake_minimum_required(VERSION 3.20)
set(revision "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE toplevel OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  # Only a checkout of this game counts, not some repository that happens to hold it.
  if(NOT failed AND toplevel)
    file(REAL_PATH ${toplevel} toplevel)
    file(REAL_PATH ${SOURCE_DIR} source)
  endif()
  if(NOT failed AND toplevel STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=10 HEAD
                    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(revision AND changes)
      string(APPEND revision "-modified")
    endif()
  endif()
endif()

set(text "// Written by the build (cmake/write_build_version.cmake); not kept in the source tree.
#include \"app/build_version.h\"

namespace tob {

const char* const kBuildVersion = \"${VERSION}\";
const char* const kBuildRevision = \"${revision}\";

}  // namespace tob
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
