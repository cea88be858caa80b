include(GoogleTest)

# quorvel_add_test(<name> LABELS <label> SOURCES <file>... LIBS <target>...)
# One GoogleTest executable, each of its tests registered with CTest under the label.
# One label per executable: test discovery cannot carry a list of labels through to CTest.
function(quorvel_add_test name)
  cmake_parse_arguments(ARG "NO_LEAK_CHECK" "LABELS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABELS)
    message(FATAL_ERROR "quorvel_add_test(${name}): give the tests a label")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # NO_LEAK_CHECK: in a sanitizer build the executable's tests run without LeakSanitizer (the
  # address and undefined-behaviour checks stay on).
  set(environment)
  if(ARG_NO_LEAK_CHECK AND QUORVEL_SANITIZE)
    set(environment ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABELS} ${environment}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
