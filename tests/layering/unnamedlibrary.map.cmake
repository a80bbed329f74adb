# A library of src/ that the order forgets; the test library outside src/ need not stand in it.
# expect: hv_noticeboard (src/components/noticeboard) is a library of the programs that the layer order does not name: give it its place in cmake/LayerOrder.cmake
include(${CMAKE_CURRENT_LIST_DIR}/LayeredTree.cmake)
hv_library(hv_noticeboard FOLDER src/components/noticeboard LINKS hv_login)
hv_library(hv_testsupport FOLDER tests LINKS hv_noticeboard)
