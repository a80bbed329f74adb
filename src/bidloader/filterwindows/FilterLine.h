#pragma once

#include <QWidget>

class QLabel;

namespace rowfilter {
class RowFilterProxy;
}

// The filter line under a list: "Фильтр", the list's filter in words, and "Настройка...", which
// opens the filter builder. Its parts are named "<name>Words" and "<name>Customize".
class FilterLine : public QWidget {
    Q_OBJECT
public:
    FilterLine(rowfilter::RowFilterProxy& proxy, const QString& name, QWidget* parent);

private:
    void showWords();

    rowfilter::RowFilterProxy& m_proxy;
    QLabel* m_words = nullptr;
};
