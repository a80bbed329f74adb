# What every fixture map starts from: the tree its sources are in (tree/), an order shaped like the
# project's (cmake/LayerOrder.cmake), and three libraries that keep it. Some names of the order are
# targets of no map, as the order allows.
set(HV_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/tree)
set(HV_ROOTS src)

set(HARVELLA_LAYERS "hv_platform" "hv_platformgui hv_soap" "hv_login hv_pathloader")
set(HARVELLA_STACKS bidloader updater)
set(HARVELLA_STACK_bidloader "hv_datamodule" "hv_entryform hv_views" "hv_mainwindow")
set(HARVELLA_STACK_updater "hv_updater")

hv_library(hv_platform FOLDER src/platform FILES src/platform/Error.h)
hv_library(hv_soap FOLDER src/soap LINKS hv_platform Qt6::Core
  FILES src/soap/SoapChannel.cpp src/soap/SoapChannel.h)
hv_library(hv_login FOLDER src/components/login LINKS hv_soap
  FILES src/components/login/ClientLogin.cpp src/components/login/ClientLogin.h)
