# The game's version and source revision, written at every build into
# TOBRENNA_VERSION_SOURCE (the desktop and the browser builds alike).
include_guard(GLOBAL)

set(TOBRENNA_VERSION_SOURCE ${PROJECT_BINARY_DIR}/generated/build_version.cpp)
add_custom_target(build-version
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${TOBRENNA_VERSION_SOURCE} -P ${PROJECT_SOURCE_DIR}/cmake/write_build_version.cmake
  BYPRODUCTS ${TOBRENNA_VERSION_SOURCE}
  COMMENT "Writing the game's version"
  VERBATIM)
