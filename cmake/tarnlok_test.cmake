include(GoogleTest)

# tarnlok_add_test(name SOURCES ... LIBS ...): one GoogleTest executable, each case its
# own ctest entry (listed when ctest runs, under its environment), so that every case runs
# in a fresh process with its own data folder.
function(tarnlok_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tarnlok_test_support ${ARG_LIBS} GTest::gtest GTest::gmock tarnlok_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TARNLOK_BIN_DIR=${TARNLOK_OUTPUT_DIR}"
    ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
endfunction()

# tarnlok_add_whole_run(name): one more ctest entry, name.whole, that runs every case of the test
# program in one process, as a person running it without a filter does. The cases share the
# process's data folder there, emptied between cases: a case that leans on a file another left
# behind, or leaves one that breaks the next, passes apart and fails here.
function(tarnlok_add_whole_run name)
  add_test(NAME ${name}.whole COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name}.whole PROPERTIES
    ENVIRONMENT "TARNLOK_BIN_DIR=${TARNLOK_OUTPUT_DIR}"
    ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen"
    LABELS whole)
endfunction()
