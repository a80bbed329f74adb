/*
 * Keeps one layout name for the whole process behind a mutex; activate checks a name before it
 * takes the lock, so a refused one changes nothing.
 */
#include "platform/KeyboardLayout.h"

#include <QMutex>

#include <cctype>

namespace platform {
namespace {

struct ActiveLayout {
    QMutex mutex;
    QString name = KeyboardLayout::defaultName();
};

ActiveLayout& active()
{
    static ActiveLayout layout;
    return layout;
}

} // namespace

QString KeyboardLayout::activeName()
{
    QMutexLocker lock(&active().mutex);
    return active().name;
}

bool KeyboardLayout::activate(const QString& name)
{
    if (!isLayoutName(name))
        return false;
    QMutexLocker lock(&active().mutex);
    active().name = name.toUpper();
    return true;
}

bool KeyboardLayout::isLayoutName(const QString& name)
{
    if (name.size() != 8)
        return false;
    for (const QChar c : name) {
        // The range test comes first because the cast alone would turn U+0141 into 0x41, the digit
        // "A".
        if (c.unicode() > 0x7f || !std::isxdigit(static_cast<unsigned char>(c.unicode())))
            return false;
    }
    return true;
}

} // namespace platform
