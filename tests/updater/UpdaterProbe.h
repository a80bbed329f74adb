#pragma once

#include <QFile>
#include <QStringList>
#include <QWidget>

// What the updater tests read from Novex: its controls by name and the texts of its log; and the
// credentials their proxy asks of it (Cyrillic, so their UTF-8 encoding is tested).
namespace updaterprobe {

inline const QString ProxyUser = QStringLiteral("брокер");
inline const QString ProxyPassword = QStringLiteral("пароль: 1");

template<typename T> T* child(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// The texts of "update.log", without their time stamps; empty when there is no log.
inline QStringList logTexts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    for (const QString& line :
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        texts << line.section(QStringLiteral("   "), 1);
    return texts;
}

} // namespace updaterprobe
