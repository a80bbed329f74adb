# Quoted includes of headers out of reach: a view includes one of the entry form beside it and one
# of the main window above it; its include of the data module it links is allowed.
# expect: src/bidloader/views/UniView.cpp: hv_views includes "bidloader/entryform/UniForm.h" of hv_entryform, which is beside hv_views in its layer of the order (siblings never use each other)
# expect: src/bidloader/views/UniView.cpp: hv_views includes "bidloader/mainwindow/MainWindow.h" of hv_mainwindow, which lies above hv_views in the layer order
include(${CMAKE_CURRENT_LIST_DIR}/LayeredTree.cmake)
hv_library(hv_datamodule FOLDER src/bidloader/datamodule LINKS hv_login FILES src/bidloader/datamodule/DataModule.h)
hv_library(hv_entryform FOLDER src/bidloader/entryform LINKS hv_datamodule FILES src/bidloader/entryform/UniForm.h)
hv_library(hv_mainwindow FOLDER src/bidloader/mainwindow LINKS hv_entryform hv_views FILES src/bidloader/mainwindow/MainWindow.h)
hv_library(hv_views FOLDER src/bidloader/views LINKS hv_datamodule FILES src/bidloader/views/UniView.cpp)
