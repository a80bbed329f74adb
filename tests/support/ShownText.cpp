/*
 * Builds text loaded with markup and judges how Qt would display such text. Both checks rely on
 * Qt::mightBeRichText(), the same guess that automatic text format makes.
 */
#include "support/ShownText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

namespace testsupport {

QString withMarkup(const QString& words)
{
    return QStringLiteral("<table border=1><tr><td><b style=\"color:red\">") + words
        + QStringLiteral("</b></td></tr></table><img src=\"/etc/hostname\" width=2000 height=2000> &amp;");
}

QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

bool showsPlainText(const QLabel* label)
{
    const bool plain = label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
    // The height catches markup that was laid out after all: with a 16-pixel font the hint must
    // stay below 48, far under the 2000-pixel picture.
    return plain && label->sizeHint().height() < 3 * QFontMetrics(label->font()).height();
}

} // namespace testsupport
