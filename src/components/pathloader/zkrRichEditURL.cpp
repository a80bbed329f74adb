/*
 * Appends plain text at the end of the browser's document and turns chosen parts of it into
 * numbered anchors. An anchor's href is the position of its text in the link list, so a click is
 * looked up there and passed on as a signal with the original text. Clearing resets the document,
 * the list and the empty flag together, since the numbering and the first-line rule depend on
 * them.
 */
#include "components/pathloader/zkrRichEditURL.h"

#include <QTextCursor>

namespace pathloader {

TRichEditURL::TRichEditURL(QWidget* parent)
    : QTextBrowser(parent)
{
    setReadOnly(true);
    // With link opening off a click only emits anchorClicked; otherwise the browser would try to
    // load the index as a document.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTextBrowser::anchorClicked, this, &TRichEditURL::linkClicked);
}

void TRichEditURL::clearText()
{
    clear();
    m_links.clear();
    m_empty = true;
}

void TRichEditURL::newLine()
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, so the first line goes into it and only later lines
    // start a new one.
    if (!m_empty)
        cursor.insertBlock();
    m_empty = false;
}

void TRichEditURL::addLine(const QString& text, bool bold)
{
    newLine();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    cursor.insertText(text, format);
}

void TRichEditURL::addLineWithLinks(const QString& text, const QStringList& links)
{
    newLine();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    qsizetype from = 0;
    while (from < text.size()) {
        // The nearest link from here on; the longest one when two start at the same place.
        qsizetype at = -1;
        QString found;
        for (const QString& link : links) {
            // An empty link would match at `from` with length zero, and the loop would stop
            // advancing.
            if (link.isEmpty())
                continue;
            const qsizetype index = text.indexOf(link, from);
            // In "see a.by/x" the links "a.by" and "a.by/x" both start at 4, so the second wins.
            if (index >= 0 && (at < 0 || index < at || (index == at && link.size() > found.size()))) {
                at = index;
                found = link;
            }
        }
        if (at < 0) {
            cursor.insertText(text.mid(from), QTextCharFormat());
            break;
        }
        cursor.insertText(text.mid(from, at - from), QTextCharFormat());
        insertLink(found);
        from = at + found.size();
    }
}

void TRichEditURL::insertLink(const QString& link)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setAnchor(true);
    // Taken before the append below, so the first link gets "0".
    format.setAnchorHref(QString::number(m_links.size()));
    format.setForeground(palette().link());
    format.setFontUnderline(true);
    cursor.insertText(link, format);
    m_links.append(link);
}

void TRichEditURL::linkClicked(const QUrl& anchor)
{
    bool ok = false;
    const int index = anchor.toString().toInt(&ok);
    if (ok && index >= 0 && index < m_links.size())
        emit OnURLClick(this, m_links.at(index));
}

} // namespace pathloader
