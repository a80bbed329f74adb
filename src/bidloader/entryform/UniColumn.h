#pragma once

#include <QString>

#include <optional>

// Editor kinds of the bid table's columns, as the template numbers them.
enum class EditorKind : int {
    Default = 0, // a kind the form does not know: the tree's own text editor
    Combo = 1,
    Text = 2,
    Mask = 3,
    Label = 4,
    Check = 5,
    Memo = 6,
    Currency2 = 7,
    Currency4 = 8,
    Date = 9,
    DeliveryPeriod = 10,
    PaymentTerms = 11,
    CheckCombo = 12,
    Volume = 13,
};

EditorKind editorKindOf(int templateValue);

// The finance source's name (a dictionary column) and its ID, the column after it.
constexpr int kFinanceNameColumn = 58;
constexpr int kFinanceIdColumn = 59;

// The rules a template row gives its column beside the editor (one per column, at its index).
struct TMyRecord {
    int DictNumber = 0; // dictionary number sent with the column's list request
    int FieldDeps = 0; // 1-based number of the master's code column; 0: no master
    int DoNotCopy = 0; // 0: lot-level column; other values: position-level
    int ColumnIndx = 0; // the exchange's identifier of the field
    QString CountWhenCollapsing; // "", "n*" (weighted by column n) or a plain sum
    QString GetPrecision;
    QString SetMaskEdit; // kept, not used
};

// One column of the bid table as the template describes it.
struct UniColumnSpec {
    int index = 0; // field_number - 1
    QString caption; // "name_header", or "name" when that is empty
    QString name;
    bool visible = true;
    std::optional<int> width; // none: the default width
    EditorKind kind = EditorKind::Default;
    bool readOnly = false;
    int maxLength = 0; // 0: no limit
    QString editMask;
    TMyRecord record;

    bool isDictionary() const { return kind == EditorKind::Combo || kind == EditorKind::CheckCombo; }
    bool isCurrency() const
    {
        return kind == EditorKind::Currency2 || kind == EditorKind::Currency4 || kind == EditorKind::Volume;
    }
};
