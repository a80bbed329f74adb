/*
 * Gives the consignee dialog its object name and window title.
 */
#include "bidloader/mainwindow/firmsCargo_unit.h"

TfirmsCargo::TfirmsCargo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("firmsCargo"));
    setWindowTitle(QStringLiteral("Грузополучатели"));
}
