include(GoogleTest)

# quorvel_add_test(<name> LABELS <label> SOURCES <file>... LIBS <target>...)
# One GoogleTest executable, each of its tests registered with CTest under the label.
# One label per executable: test discovery cannot carry a list of labels through to CTest.
function(quorvel_add_test name)
  cmake_parse_arguments(ARG "" "LABELS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABELS)
    message(FATAL_ERROR "quorvel_add_test(${name}): give the tests a label")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABELS}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
