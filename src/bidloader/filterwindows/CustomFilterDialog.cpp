/*
 * Lets the user filter one column by up to two conditions joined by "И" or "ИЛИ". The constructor
 * builds the controls and then shows the column's present filter, if it is simple enough for two
 * editors. Accepting reads both editors, skips empty ones and stores no filter, a single condition
 * or a group of two as the result. An invalid value keeps the dialog open and the stored result
 * unchanged.
 */
#include "bidloader/filterwindows/CustomFilterDialog.h"

#include "bidloader/filterwindows/ConditionEditor.h"
#include "bidloader/rowfilter/RowFilterProxy.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace rowfilter;

CustomFilterDialog::CustomFilterDialog(const RowFilterProxy& proxy, int column, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("customFilter"));
    setWindowTitle(QStringLiteral("Пользовательский фильтр"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Показать только те строки, значения которых:"), this));
    auto* caption = new QLabel(proxy.filterColumns().at(column).caption, this);
    caption->setObjectName(QStringLiteral("columnCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);

    // Both editors are tied to the given column and offer an empty operator, so either may be left
    // out.
    m_first = new ConditionEditor(proxy, column, false, true, this);
    m_first->setObjectName(QStringLiteral("firstCondition"));
    m_and = new QRadioButton(QStringLiteral("И"), this);
    m_and->setObjectName(QStringLiteral("andButton"));
    m_or = new QRadioButton(QStringLiteral("ИЛИ"), this);
    m_or->setObjectName(QStringLiteral("orButton"));
    // The default for a new filter and for one that load() does not show. Radio buttons with the
    // same parent exclude each other, so checking "ИЛИ" later unchecks this one.
    m_and->setChecked(true);
    m_second = new ConditionEditor(proxy, column, false, true, this);
    m_second->setObjectName(QStringLiteral("secondCondition"));
    auto* join = new QHBoxLayout;
    join->addWidget(m_and);
    join->addWidget(m_or);
    join->addStretch(1);
    layout->addWidget(m_first);
    layout->addLayout(join);
    layout->addWidget(m_second);
    auto* hint = new QLabel(
        QStringLiteral("Используйте _ - одиночный символ, % - последовательность символов"), this);
    hint->setObjectName(QStringLiteral("wildcardHint"));
    layout->addWidget(hint);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CustomFilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CustomFilterDialog::reject);
    layout->addWidget(buttons);
    // Runs last because it fills the editors and the radio buttons created above.
    load(proxy.columnFilter(column));
}

void CustomFilterDialog::load(const std::optional<FilterNode>& present)
{
    if (!present)
        return;
    // A single condition goes into the first editor; the second stays empty and is skipped on
    // accepting.
    if (!present->isGroup) {
        m_first->setCondition(present->condition);
        return;
    }
    // Two conditions of one group are shown; a deeper tree is the builder's to show.
    const std::vector<FilterNode>& members = present->members;
    // A group with more than two members or with a nested group leaves the editors empty, as if
    // there were no filter; accepting then stores what the editors hold, not the old tree.
    if (members.size() > 2 || std::any_of(members.cbegin(), members.cend(), [](const FilterNode& member) {
            return member.isGroup;
        }))
        return;
    (present->kind == GroupKind::Or ? m_or : m_and)->setChecked(true);
    // A group may hold fewer than two members. If it has one, accepting it unchanged gives back a
    // plain condition instead of a group.
    if (!members.empty())
        m_first->setCondition(members.at(0).condition);
    if (members.size() == 2)
        m_second->setCondition(members.at(1).condition);
}

void CustomFilterDialog::accept()
{
    std::vector<FilterNode> conditions;
    for (const ConditionEditor* editor : { m_first, m_second }) {
        // Has to be tested before condition(), which expects a real operator.
        if (editor->isNone())
            continue;
        const std::optional<Condition> condition = editor->condition();
        // Returning here skips QDialog::accept(), so the user can correct the value with all
        // entries still in place.
        if (!condition) {
            showInvalidValue(this);
            return;
        }
        conditions.push_back(FilterNode::leaf(*condition));
    }
    // The number of filled editors decides the shape. If only the second is filled, its condition
    // is stored alone and the choice of "И" or "ИЛИ" has no effect; that choice counts only with
    // two conditions.
    if (conditions.empty())
        m_result.reset();
    else if (conditions.size() == 1)
        m_result = conditions.front();
    else
        m_result
            = FilterNode::group(m_or->isChecked() ? GroupKind::Or : GroupKind::And, std::move(conditions));
    // Closes the dialog only after the result is stored, so it is ready once the dialog reports
    // acceptance.
    QDialog::accept();
}
