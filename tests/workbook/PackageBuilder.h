#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

// A zip package made at test time with minizip, part by part: the workbooks of other writers'
// conventions are written as their XML parts, so each test shows exactly what the file holds.
class PackageBuilder {
public:
    // Adds a part, deflated; `password` encrypts it with the zip's own (traditional) encryption.
    PackageBuilder& part(const QString& name, const QByteArray& bytes, const char* password = nullptr);
    // Writes the package and returns its path.
    QString writeTo(const QString& path) const;
    QByteArray bytes() const;

private:
    struct Part {
        QString name;
        QByteArray bytes;
        const char* password = nullptr;
    };
    QList<Part> m_parts;
};

// The parts of a workbook of one sheet whose <sheetData> holds `sheetData`; the other parts are
// left out when empty (no shared strings, no styles). `workbookPr` goes into the workbook as it is.
struct WorkbookParts {
    QByteArray sheetData;
    QByteArray sharedStrings; // the <si> elements
    QByteArray styles; // the whole styles part
    QByteArray workbookPr; // e.g. <workbookPr date1904="1"/>
    QByteArray sheet; // the whole sheet part in place of the one around sheetData
    const char* sheetPassword = nullptr;
};
PackageBuilder workbookPackage(const WorkbookParts& parts);

// A styles part whose cell formats have the given number formats: each pair is (id, code), an empty
// code for a built-in id. Cell format i (the `s` of a cell) is the i-th pair; format 0 is General.
QByteArray stylesWithFormats(const QList<QPair<int, QString>>& formats);

} // namespace testsupport
