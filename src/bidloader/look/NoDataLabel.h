#pragma once

class QAbstractItemView;
class QLabel;

// "<Нет данных>" at the top of the rows of a list, named "noDataLabel"; its owner shows it exactly
// while the list is empty.
QLabel* addNoDataLabel(QAbstractItemView* view);
