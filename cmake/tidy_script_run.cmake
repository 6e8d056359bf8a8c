# Removes what one scripted run left (tarnlok_script_test.cmake): its folder and the files made
# beside it for it (<folder>-*). Card images make each run hundreds of megabytes, which two presets
# of runs would otherwise leave on the disk. TARNLOK_KEEP_RUNS=1 keeps them for a look.
if(DEFINED ENV{TARNLOK_KEEP_RUNS} AND NOT "$ENV{TARNLOK_KEEP_RUNS}" STREQUAL "")
  return()
endif()
file(GLOB beside LIST_DIRECTORIES true "${RUN_DIR}-*")
file(REMOVE_RECURSE "${RUN_DIR}" ${beside})
