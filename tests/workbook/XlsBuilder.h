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

    QByteArray bytes() const;

private:
    struct Cell {
        int row;
        int column;
        QVariant value; // QString, or double
        bool date = false;
    };
    QList<Cell> m_cells;
    bool m_password = false;
};

} // namespace testsupport
