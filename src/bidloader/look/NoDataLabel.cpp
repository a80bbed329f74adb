/*
 * Lays a label over a view's viewport, which owns both the label and the layout.
 */
#include "bidloader/look/NoDataLabel.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QVBoxLayout>

QLabel* addNoDataLabel(QAbstractItemView* view)
{
    auto* label = new QLabel(QStringLiteral("<Нет данных>"), view->viewport());
    label->setObjectName(QStringLiteral("noDataLabel"));
    // Keeps the angle brackets literal instead of leaving the format to detection.
    label->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(view->viewport());
    layout->addWidget(label, 0, Qt::AlignHCenter | Qt::AlignTop);
    return label;
}
