#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// The child of `root` of that type and object name, found the way a user finds a control: by its
// name. A missing child ends the test program at once with the name, instead of a null pointer.
template<class T> T* named(const QObject& root, const char* name)
{
    T* child = root.findChild<T*>(QString::fromLatin1(name));
    if (!child) {
        std::fprintf(stderr, "no child \"%s\" of type %s in %s\n", name, T::staticMetaObject.className(),
            qPrintable(root.objectName()));
        std::abort();
    }
    return child;
}

} // namespace testsupport
