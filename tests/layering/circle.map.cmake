# Test libraries, which the order does not name, linking one another in a circle.
# expect: hv_testsupport links hv_fakeexchange, which links hv_fakedownload, which links hv_testsupport: the libraries link one another in a circle
include(${CMAKE_CURRENT_LIST_DIR}/LayeredTree.cmake)
hv_library(hv_testsupport FOLDER tests LINKS hv_fakeexchange)
hv_library(hv_fakeexchange FOLDER tests/fakes LINKS hv_soap hv_fakedownload)
hv_library(hv_fakedownload FOLDER tests/fakes LINKS hv_testsupport)
