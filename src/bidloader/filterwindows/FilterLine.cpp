/*
 * Shows the proxy's filter in words and opens the builder on that filter. The line keeps no copy
 * of its own: the builder changes the proxy, and filterChanged makes showWords() fetch the words
 * anew.
 */
#include "bidloader/filterwindows/FilterLine.h"

#include "bidloader/filterwindows/FilterBuilderDialog.h"
#include "bidloader/rowfilter/RowFilterProxy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FilterLine::FilterLine(rowfilter::RowFilterProxy& proxy, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_proxy(proxy)
{
    setObjectName(name);
    m_words = new QLabel(this);
    m_words->setObjectName(name + QStringLiteral("Words"));
    // By default QLabel guesses whether a text is markup; a filter's words must appear as they
    // are.
    m_words->setTextFormat(Qt::PlainText);
    m_words->setWordWrap(true);
    auto* customize = new QPushButton(QStringLiteral("Настройка..."), this);
    customize->setObjectName(name + QStringLiteral("Customize"));
    customize->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Фильтр"), this));
    layout->addWidget(m_words, 1);
    layout->addWidget(customize);
    connect(customize, &QPushButton::clicked, this, [this] {
        FilterBuilderDialog builder(m_proxy, this);
        builder.exec();
    });
    connect(&proxy, &rowfilter::RowFilterProxy::filterChanged, this, &FilterLine::showWords);
    // The signal reports only later changes, so the first text is set here.
    showWords();
}

void FilterLine::showWords()
{
    m_words->setText(m_proxy.words());
}
