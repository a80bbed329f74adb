#pragma once

#include <QStringList>
#include <QTextBrowser>

namespace pathloader {

// A read-only rich text view whose links can be clicked. Text goes in as plain text, never parsed as
// markup, so whatever a server or the network said is shown as it is. Only the addresses the caller
// names become links; a click on one fires OnURLClick with the link's text, and nothing is opened
// by the view itself.
class TRichEditURL : public QTextBrowser {
    Q_OBJECT
public:
    explicit TRichEditURL(QWidget* parent = nullptr);

    void clearText();

    // Adds a line of plain text, optionally bold.
    void addLine(const QString& text, bool bold = false);

    // Adds a line of plain text in which every occurrence of one of `links` becomes a link.
    void addLineWithLinks(const QString& text, const QStringList& links);

    // The links of the text, in order.
    const QStringList& links() const { return m_links; }

signals:
    void OnURLClick(QObject* sender, const QString& url);

private:
    void insertLink(const QString& link);
    void newLine();
    void linkClicked(const QUrl& anchor);

    QStringList m_links; // a link's anchor is its index here, so its text comes back unchanged
    bool m_empty = true;
};

} // namespace pathloader
