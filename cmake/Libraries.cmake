# harvella_library(<name> SOURCES ... [LIBS ...])
# One static library per source folder; its folder is its include root, so callers write
# #include "platform/gui/MessageBox.h".
function(harvella_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  harvella_warnings(${name})
endfunction()
