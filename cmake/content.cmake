# The game's content folder in the build: the data kept in content/ (catalogue,
# screens) copied beside the generated pictures, sounds and fonts, so the game
# finds everything in one folder next to its executable.
include_guard(GLOBAL)

# Run at every build: it compares a few files and copies only what changed.
file(GLOB_RECURSE TOBRENNA_CONTENT_SOURCES CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/content
     ${PROJECT_SOURCE_DIR}/content/*)
set(TOBRENNA_CONTENT_COPIES "")
foreach(file IN LISTS TOBRENNA_CONTENT_SOURCES)
  list(APPEND TOBRENNA_CONTENT_COPIES ${TOBRENNA_CONTENT_BUILD_DIR}/${file})
endforeach()
add_custom_target(content ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/content -DDEST=${TOBRENNA_CONTENT_BUILD_DIR}
          -DRECORD=${PROJECT_BINARY_DIR}/content-copies.txt -P ${PROJECT_SOURCE_DIR}/cmake/sync_content.cmake
  BYPRODUCTS ${TOBRENNA_CONTENT_COPIES}
  COMMENT "Copying the game's content data"
  VERBATIM)

# Tests (and only tests) are told where the build's content folder is.
function(tobrenna_test_reads_content target)
  target_compile_definitions(${target} PRIVATE TOBRENNA_TEST_CONTENT_DIR="${TOBRENNA_CONTENT_BUILD_DIR}")
  add_dependencies(${target} content)
endfunction()

# The list of every content file with its size, checked by the game at start.
add_custom_target(content-manifest ALL
  COMMAND ${CMAKE_COMMAND} -DCONTENT_DIR=${TOBRENNA_CONTENT_BUILD_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/write_content_manifest.cmake
  BYPRODUCTS ${TOBRENNA_CONTENT_BUILD_DIR}/manifest.txt
  COMMENT "Listing the game's content"
  VERBATIM)
add_dependencies(content-manifest content pictures sounds fonts)
