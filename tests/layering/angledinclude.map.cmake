# Angle-bracketed includes of headers out of reach: the platform's GUI half includes one of the
# sign-in component above it and one of the SOAP runtime beside it; a test program includes one of
# a library it does not link.
# expect: src/platform/gui/MessageBox.cpp: hv_platformgui includes <components/login/ClientLogin.h> of hv_login, which lies above hv_platformgui in the layer order
# expect: src/platform/gui/MessageBox.cpp: hv_platformgui includes <soap/SoapChannel.h> of hv_soap, which is beside hv_platformgui in its layer of the order (siblings never use each other)
# expect: tests/tst_soap.cpp: includes <components/login/ClientLogin.h> of hv_login, which tst_soap does not link
include(${CMAKE_CURRENT_LIST_DIR}/LayeredTree.cmake)
hv_library(hv_platformgui FOLDER src/platform/gui LINKS hv_platform FILES src/platform/gui/MessageBox.cpp)
hv_program(tst_soap FOLDER tests LINKS hv_soap FILES tests/tst_soap.cpp)
