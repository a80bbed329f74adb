#pragma once

#include <QList>
#include <QString>

#include <memory>

class QTemporaryFile;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace workbook {

// What a cell looks like: font, weight, wrapping and number format. Empty or 0 keeps the default.
struct CellFormat {
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    bool wrap = false;
    QString numberFormat; // in the file's own (English) syntax: "0.00", "dd.mm.yyyy"
};

// One .xlsx workbook with one worksheet, to be saved at `path`, written with libxlsxwriter. Cells
// hold text. The workbook is written to a new file beside the target and put in the target's place
// only when whole, so a failed save leaves an existing file as it was and leaves nothing behind.
// Failures throw WorkbookError with a message for the user naming the target.
class XlsxWriter {
public:
    explicit XlsxWriter(const QString& path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // The most characters a cell holds.
    static constexpr qsizetype kMaxCellText = 32767;
    // The text cut to what a cell holds.
    static QString fitToCell(const QString& text);

    // A format for writeText; the index is valid for this workbook only.
    int addFormat(const CellFormat& format);
    // Rows and columns count from 1; format -1 writes the default look.
    void writeText(int row, int column, const QString& text, int format = -1);
    // Writes the workbook and returns the target's absolute path. The writer is spent afterwards.
    QString save();

private:
    [[noreturn]] void fail(const QString& reason) const;

    QString m_path;
    std::unique_ptr<QTemporaryFile> m_scratch;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QList<lxw_format*> m_formats;
};

} // namespace workbook
