# Takes the store screenshots with the game's own screenshot command and fails
# the build when the game reports an error or a picture is not written.
#   -DGAME=... -DSCRIPT=... -DOUT_DIR=... -DSHOTS="a.png;b.png" [-DRENDER_SIZE=WIDTHxHEIGHT]
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${OUT_DIR}/progress)
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(shot IN LISTS SHOTS)
  file(REMOVE ${OUT_DIR}/${shot})
endforeach()
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
# A build step, not a test: leaks are the sanitizer tests' business.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
set(size "")
if(RENDER_SIZE)
  set(size --render-size ${RENDER_SIZE})
endif()
execute_process(COMMAND ${GAME} --headless --render ${size} --seed 1 --data-dir ${OUT_DIR}/progress --script ${SCRIPT}
                WORKING_DIRECTORY ${OUT_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(REMOVE_RECURSE ${OUT_DIR}/progress)
string(REGEX MATCHALL "[^\n]*\"type\":\"error\"[^\n]*" errors "${out}")
if(NOT status EQUAL 0 OR errors)
  message(FATAL_ERROR "The game could not take the screenshots (status ${status}): ${errors} ${err}")
endif()
foreach(shot IN LISTS SHOTS)
  if(NOT EXISTS ${OUT_DIR}/${shot})
    message(FATAL_ERROR "The game wrote no ${shot}")
  endif()
endforeach()
