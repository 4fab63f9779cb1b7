# The browser version, built with emscripten against the libraries that
# scripts/web-deps.sh built for WebAssembly into TOBRENNA_WEB_PREFIX.
#   tobrenna.js / tobrenna.wasm / tobrenna.data: the game, for the page and for node
#   (`node tobrenna.js --headless --script FILE` is the scripted driver).
include_guard(GLOBAL)

set(TOBRENNA_WEB_PREFIX "" CACHE PATH "Where scripts/web-deps.sh installed the WebAssembly libraries")
set(TOBRENNA_WEB_CONTENT "" CACHE PATH "The web content folder (screens, catalogue, WebP pictures, Ogg sounds, fonts)")
if(NOT EXISTS "${TOBRENNA_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "TOBRENNA_WEB_PREFIX must name the folder scripts/web-deps.sh built (run scripts/web.sh)")
endif()
if(NOT IS_DIRECTORY "${TOBRENNA_WEB_CONTENT}")
  message(FATAL_ERROR "TOBRENNA_WEB_CONTENT must name the packed web content folder (run scripts/web.sh)")
endif()

# The libraries by full path: a -l flag would let emscripten swap in its own ports.
set(_web_libs SDL2_image SDL2_ttf SDL2_mixer SDL2 freetype webp sharpyuv)
set(_web_lib_files "")
foreach(lib IN LISTS _web_libs)
  if(EXISTS ${TOBRENNA_WEB_PREFIX}/lib/lib${lib}.a)
    list(APPEND _web_lib_files ${TOBRENNA_WEB_PREFIX}/lib/lib${lib}.a)
  endif()
endforeach()

# The header-only libraries the desktop finds in /usr/include (the JSON library, the Ogg
# Vorbis decoder) are in the prefix too. SDL2 with its image, font and mixer libraries,
# and the JSON library, go by the names the desktop build finds them by: the browser
# build links the same libraries of the game.
include_directories(${TOBRENNA_WEB_PREFIX}/include)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${TOBRENNA_WEB_PREFIX}/include/SDL2
  INTERFACE_LINK_LIBRARIES "${_web_lib_files}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)

# Size-optimised; C++ exceptions as WebAssembly's own (every browser a phone runs since
# 2022, and node): with emscripten's JavaScript exceptions every call that may throw went
# out to JavaScript and back, most of the start-up's time. The same for every library.
add_compile_options(-Os -fwasm-exceptions -Wno-dollar-in-identifier-extension)
include(cmake/libraries.cmake)

# The page's own part: its entry, what the game tells the page, links in new tabs, speech.
add_executable(tobrenna_web
  src/web/web_main.cpp
  src/web/browser_game.cpp
  src/web/browser_links.cpp
  src/web/browser_speech.cpp
  src/web/page.cpp
  src/web/quick_strtod.cpp)
set_target_properties(tobrenna_web PROPERTIES OUTPUT_NAME tobrenna SUFFIX ".js")
target_link_libraries(tobrenna_web PRIVATE tob_driver)
# Settings whose names carry '$' go through a file: ninja would eat the '$'.
set(_web_link_settings ${CMAKE_BINARY_DIR}/web-link-settings.json)
file(WRITE ${_web_link_settings}
     "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
file(GLOB_RECURSE _web_content_files CONFIGURE_DEPENDS ${TOBRENNA_WEB_CONTENT}/*)
# The content packed into tobrenna.data, with its loader run after web/pre.js (which
# tells the loader where the data is when node runs the module from another folder).
find_program(TOBRENNA_FILE_PACKAGER file_packager PATHS /usr/share/emscripten/tools ${EMSCRIPTEN_ROOT_PATH}/tools
             NO_DEFAULT_PATH REQUIRED)
# The first download holds all but the pictures of late-files.txt (every picture but the
# tutorial's): those the page fetches one by one after the start, from beside the module
# (where node's driver reads them too).
set(_web_data ${CMAKE_BINARY_DIR}/tobrenna.data)
set(_web_data_loader ${CMAKE_BINARY_DIR}/tobrenna-data.js)
add_custom_command(
  OUTPUT ${_web_data} ${_web_data_loader} ${CMAKE_BINARY_DIR}/late-files.txt
  COMMAND ${TOBRENNA_FILE_PACKAGER} tobrenna.data --preload ${TOBRENNA_WEB_CONTENT}@/content
          --exclude */pictures/00[2-9].webp */pictures/0[1-9][0-9].webp */pictures/[1-9][0-9][0-9].webp
          --js-output=${_web_data_loader}
  COMMAND sh -c "rm -rf pictures && mkdir pictures && cut -d' ' -f1 \"$0/late-files.txt\" | (cd \"$0\" && xargs cp -t \"$1/pictures\") && cp \"$0/late-files.txt\" late-files.txt"
          ${TOBRENNA_WEB_CONTENT} ${CMAKE_BINARY_DIR}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${_web_content_files}
  COMMENT "Packing the web content"
  VERBATIM)
add_custom_target(web_data DEPENDS ${_web_data} ${_web_data_loader})
target_link_options(tobrenna_web PRIVATE
  -Os -fwasm-exceptions --emit-symbol-map
  # (the C library's strtod calls src/web/quick_strtod.cpp's first)
  -Wl,--wrap=strtod
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web_link_settings}"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web,node -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[ccall,FS,callMain]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
  # Only the WebGL the game's renderer uses: turning on every extension the browser offers
  # (as emscripten does unless told) held a phone at a 4x slower CPU for a tenth of a second.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -lidbfs.js -lnodefs.js
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/pixel_ratio.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--pre-js ${_web_data_loader}")
add_dependencies(tobrenna_web web_data)
set_property(TARGET tobrenna_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/pixel_ratio.js
             ${_web_data_loader})
