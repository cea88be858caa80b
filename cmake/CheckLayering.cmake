# Refuses an include that crosses the libraries' layering. Run by CTest (test "layering"):
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayering.cmake
# Each library folder may include, in quotes, only its own headers and those of the folders
# listed for it; a folder/header entry allows that one header only. Qt headers only in app/.

cmake_minimum_required(VERSION 3.25)

set(allowed_app app integration catalogue data rest common)
set(allowed_catalogue catalogue integration/entity_descriptor.h common)
set(allowed_integration integration data rest common)
set(allowed_data data rest common)
set(allowed_rest rest common)
set(allowed_common common)

set(violations "")
foreach(folder app catalogue integration data rest common)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header ${CMAKE_MATCH_1})
        if(NOT header MATCHES "/")
          list(APPEND violations "${source}: \"${header}\" (name headers by their folder)")
          continue()
        endif()
        string(REGEX REPLACE "/.*" "" target ${header})
        if(NOT target IN_LIST allowed_${folder} AND NOT header IN_LIST allowed_${folder})
          list(JOIN allowed_${folder} ", " allowed)
          list(APPEND violations "${source}: \"${header}\" (${folder}/ may include ${allowed})")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*[/>]?[^>]*)>" AND NOT folder STREQUAL "app")
        list(APPEND violations "${source}: <${CMAKE_MATCH_1}> (Qt only in app/)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layering:\n  ${text}")
endif()
