#pragma once

#include <QString>

class QLabel;

namespace testsupport {

// Outside text (the exchange's, a certificate's) carrying markup that, read as rich text, would
// style `words`, lay them out in a table and reserve a picture of a local file 2000 pixels high.
QString withMarkup(const QString& words);

// The text a tooltip shows for `tip`: QToolTip reads it as rich text when it looks like markup.
QString shownToolTip(const QString& tip);

// Whether the label shows its text as it stands, markup characters included, on one line.
bool showsPlainText(const QLabel* label);

} // namespace testsupport
