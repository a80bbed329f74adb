# A tree that keeps the order: links run down, each program's rooms within their own stack; sources
# include, quoted and angle-bracketed, only what their target links (the sign-in component reaches
# the platform core through the SOAP runtime); a test library and a test program use what they like.
include(${CMAKE_CURRENT_LIST_DIR}/LayeredTree.cmake)
hv_library(hv_entryform LINKS hv_login hv_platform)
hv_library(hv_views LINKS hv_login)
hv_library(hv_mainwindow LINKS hv_entryform hv_views hv_soap)
hv_library(hv_updater LINKS hv_login)
hv_library(hv_testsupport FOLDER tests LINKS hv_mainwindow hv_updater)
hv_program(tst_login FOLDER tests LINKS hv_testsupport hv_login FILES tests/tst_login.cpp)
