#pragma once

#include <QLabel>

// A label of the main window's panels that shows the exchange's texts: plain text, found by its name.
inline QLabel* plainLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}
