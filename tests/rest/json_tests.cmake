# Tests of the JSON object model.
quorvel_add_test(json_tests LABELS unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/json_fuzz_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_numbers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_parse_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_tokener_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json_value_test.cpp
  LIBS quorvel::rest)
