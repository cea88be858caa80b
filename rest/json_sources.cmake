# Sources of the JSON object model, part of the quorvel_rest library.
set(QUORVEL_JSON_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/json_array.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_numbers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_scalars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_shared_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_tokener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_value.cpp)
