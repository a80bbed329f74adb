// Reaches beside and above its layer, quoted; the include of the data module it links is allowed.
#include "bidloader/datamodule/DataModule.h"
#include "bidloader/entryform/UniForm.h"
#include "bidloader/mainwindow/MainWindow.h"
