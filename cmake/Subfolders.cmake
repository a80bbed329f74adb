# harvella_add_subfolders([EXCEPT name ...])
# Adds, in name order, every folder beside the calling CMakeLists.txt that has a CMakeLists.txt of its
# own, except the named ones: an area, fake or component joins the build by having one.
function(harvella_add_subfolders)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB _folders LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _folders)
  foreach(_folder IN LISTS _folders)
    if(NOT _folder IN_LIST ARG_EXCEPT AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/CMakeLists.txt)
      add_subdirectory(${_folder})
    endif()
  endforeach()
endfunction()
