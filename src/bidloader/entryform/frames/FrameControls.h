#pragma once

#include <QString>

// Gives a frame's control its object name, by which the frame's tests find it, as it is made.
template<typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
