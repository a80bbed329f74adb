# cmake -DCHECK=<cmake/CheckLayering.cmake> -DMAP=<fixture map> -P RunFixture.cmake
# Runs the layering check on a fixture map. A map with "# expect: <fault>" lines must fail the check
# with exactly these faults, each word for word; a map without must pass it.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${MAP} _expected REGEX "^# expect: ")
list(TRANSFORM _expected REPLACE "^# expect: " "")
list(LENGTH _expected _count)
execute_process(COMMAND ${CMAKE_COMMAND} -DMAP=${MAP} -P ${CHECK}
  RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)

if(_count EQUAL 0)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "The check rejected a tree that keeps the layer order:\n${_output}")
  endif()
  return()
endif()
if(_result EQUAL 0)
  message(FATAL_ERROR "The check accepted a tree that breaks the layer order:\n${_output}")
endif()
foreach(_fault IN LISTS _expected)
  string(FIND "${_output}" "${_fault}\n" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "The check did not report: ${_fault}\nIt said:\n${_output}")
  endif()
endforeach()
if(NOT _output MATCHES " ${_count} fault\\(s\\) against the layer order")
  message(FATAL_ERROR "The check reported other faults than the ${_count} expected:\n${_output}")
endif()
