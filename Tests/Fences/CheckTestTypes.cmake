# Each folder of Tests/ builds one test program. A type defined at namespace
# scope (at the start of a line, outside an anonymous namespace) in two of its
# files with different shapes is undefined behaviour: the parameter tables of
# one test read the other's values, and the sanitizer build stops while listing
# the tests. One name, one file, per program.
# Run as: cmake -DTESTS_DIR=<Tests> -P CheckTestTypes.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/OneOwner.cmake)
if(NOT TESTS_DIR)
  message(FATAL_ERROR "TESTS_DIR is not set")
endif()

set(_failures "")
file(GLOB _areas LIST_DIRECTORIES true "${TESTS_DIR}/*")
foreach(_area ${_areas})
  if(NOT IS_DIRECTORY "${_area}")
    continue()
  endif()
  # Names are per program: the folder is part of the key.
  get_filename_component(_program "${_area}" NAME)
  file(GLOB_RECURSE _files "${_area}/*.cpp")
  foreach(_f ${_files})
    file(RELATIVE_PATH _rel "${TESTS_DIR}" "${_f}")
    # Definitions only: a forward declaration ends in ";" on its line.
    file(STRINGS "${_f}" _defs REGEX "^(struct|class) [A-Za-z_][A-Za-z0-9_]*([ \t]*(:.*|{.*|final.*))?$")
    foreach(_d ${_defs})
      string(REGEX REPLACE "^(struct|class) ([A-Za-z_][A-Za-z0-9_]*).*$" "\\2" _name "${_d}")
      claim_name(${_program}_${_name} "${_name} defined" "${_rel}")
    endforeach()
  endforeach()
endforeach()

if(_failures)
  list(JOIN _failures "\n  " _text)
  message(FATAL_ERROR "Test types defined twice in one test program:\n  ${_text}")
endif()
message(STATUS "Test types are unique in each test program")
