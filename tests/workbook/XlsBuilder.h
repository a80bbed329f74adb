#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace testsupport {

// An old .xls workbook (BIFF8 in a compound file) of one sheet, made at test time record by record:
// nothing in Debian writes the format. Cells are strings (in the shared-string table), numbers, or
// numbers under the built-in date format 14 (a QDate given as its serial).
class XlsBuilder {
public:
    // Rows and columns count from 1.
    XlsBuilder& text(int row, int column, const QString& text);
    XlsBuilder& number(int row, int column, double value);
    XlsBuilder& date(int row, int column, double serial);
    // The file-protection record that a password-protected workbook carries.
    XlsBuilder& protectedByPassword();
    // A further sheet without cells whose dimensions record declares `rows` × `columns`.
    XlsBuilder& emptySheet(quint32 rows, quint16 columns);
    // The sheet without its dimensions record: a reader sizes it by its furthest cell.
    XlsBuilder& withoutDimensions();
    // The shared-string table declares `count` entries, whatever it holds.
    XlsBuilder& declaredStrings(quint32 count);
    // The workbook stream kept short and in the compound file's mini stream, as small files are.
    XlsBuilder& inMiniStream();

    QByteArray bytes() const;

private:
    struct Cell {
        int row;
        int column;
        QVariant value; // QString, or double
        bool date = false;
    };
    QList<Cell> m_cells;
    QList<QPair<quint32, quint16>> m_emptySheets;
    bool m_password = false;
    bool m_dimensions = true;
    bool m_miniStream = false;
    qint64 m_declaredStrings = -1;
};

} // namespace testsupport
