/*
 * Turns a cell's value into text by the program-wide format settings.
 */
#include "bidloader/entryform/UniCell.h"

#include "platform/FormatSettings.h"

QString UniCell::text() const
{
    if (m_state != State::Value)
        return {};
    return platform::FormatSettings::global().valueToText(m_value);
}
