# Links the order does not allow: back up, across siblings, across the programs' stacks, and from a
# library of the order to a test library. The test library's and the test program's links are fine.
# expect: hv_platformgui links hv_login, which lies above hv_platformgui in the layer order
# expect: hv_pathloader links hv_login, which is beside hv_pathloader in its layer of the order (siblings never use each other)
# expect: hv_updater links hv_datamodule, which is in the bidloader's stack of the layer order, apart from the updater's
# expect: hv_views links hv_testsupport, which the layer order does not name (a library of the order uses only libraries of the order)
include(${CMAKE_CURRENT_LIST_DIR}/LayeredTree.cmake)
hv_library(hv_platformgui LINKS hv_platform hv_login)
hv_library(hv_pathloader LINKS hv_soap hv_login)
hv_library(hv_datamodule LINKS hv_login)
hv_library(hv_updater LINKS hv_login hv_datamodule)
hv_library(hv_views LINKS hv_datamodule hv_testsupport)
hv_library(hv_testsupport FOLDER tests LINKS hv_login)
hv_program(tst_views LINKS hv_views hv_updater hv_testsupport)
