/*
 * Assembles zip packages in memory as a list of parts and writes them out in one pass with
 * minizip. On top of that, workbookPackage composes the XML parts of a one-sheet workbook, and
 * stylesWithFormats makes a styles part that can be handed to it. The parts refer to each other by
 * fixed relationship ids and paths, so a renamed part has to change in the relationships too.
 * Nothing touches the disk before writeTo or bytes is called.
 */
#include "PackageBuilder.h"

#include <QFile>
#include <QTemporaryDir>

#include <minizip/zip.h>
#include <zlib.h>

#include <stdexcept>

namespace testsupport {

// The password is kept as a bare pointer, so its characters must outlive the last writeTo or bytes
// call; a string literal does.
PackageBuilder& PackageBuilder::part(const QString& name, const QByteArray& bytes, const char* password)
{
    m_parts.append({ name, bytes, password });
    return *this;
}

QString PackageBuilder::writeTo(const QString& path) const
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + path.toStdString());
    for (const Part& part : m_parts) {
        zip_fileinfo info {};
        // Zip encryption needs the checksum of the plain bytes before they are written, so it is
        // worked out ahead of opening the entry.
        const uLong crc
            = crc32(0, reinterpret_cast<const Bytef*>(part.bytes.constData()), uInt(part.bytes.size()));
        // The || chain keeps the order open, write, close and stops at the first failure. The
        // negative window size asks for raw deflate data, which is what a zip entry holds, without
        // a zlib header.
        if (zipOpenNewFileInZip3_64(zip, part.name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                nullptr, Z_DEFLATED, Z_BEST_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                part.password, crc, 0)
                != ZIP_OK
            || zipWriteInFileInZip(zip, part.bytes.constData(), unsigned(part.bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK)
            throw std::runtime_error("cannot write " + part.name.toStdString());
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot close " + path.toStdString());
    return path;
}

// Goes through a real file because writeTo hands minizip a path; the temporary folder is removed
// on return, after the content has been read.
QByteArray PackageBuilder::bytes() const
{
    QTemporaryDir folder;
    QFile file(writeTo(folder.filePath(QStringLiteral("package.zip"))));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

PackageBuilder workbookPackage(const WorkbookParts& parts)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray packageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
    // The element stays open here so that the optional parts below can add their relationships.
    // The sheet is rId1, the id that the <sheet> element in xl/workbook.xml names.
    QByteArray workbookRels
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\""
        + packageRelationships + "\"><Relationship Id=\"rId1\" Type=\"" + relationships
        + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    PackageBuilder package;
    if (!parts.sharedStrings.isEmpty()) {
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + relationships
            + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        package.part(QStringLiteral("xl/sharedStrings.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\">" + parts.sharedStrings
                + "</sst>");
    }
    if (!parts.styles.isEmpty()) {
        workbookRels
            += "<Relationship Id=\"rId3\" Type=\"" + relationships + "/styles\" Target=\"styles.xml\"/>";
        package.part(QStringLiteral("xl/styles.xml"), parts.styles);
    }
    // The package itself is written with this text, so the closing tag must come after the
    // optional parts and before the part is added.
    workbookRels += "</Relationships>";
    package
        .part(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")
        .part(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + packageRelationships
                + "\"><Relationship Id=\"rId1\" Type=\"" + relationships
                + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")
        .part(QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\""
                + relationships + "\">" + parts.workbookPr
                + "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
        .part(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels)
        .part(QStringLiteral("xl/worksheets/sheet1.xml"),
            !parts.sheet.isEmpty() ? parts.sheet
                                   : "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main
                    + "\"><sheetData>" + parts.sheetData + "</sheetData></worksheet>",
            parts.sheetPassword);
    return package;
}

QByteArray stylesWithFormats(const QList<QPair<int, QString>>& formats)
{
    QByteArray numFmts;
    QByteArray xfs = "<xf numFmtId=\"0\"/>";
    // With (14, "") and (164, "0.00") the cell formats become 0, 14, 164 and only 164 gets a
    // numFmt. The leading General format is why the pairs count from 1. Escaping turns a quote
    // inside a code into an entity, which keeps the attribute whole.
    for (const auto& [id, code] : formats) {
        if (!code.isEmpty())
            numFmts += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\""
                + code.toHtmlEscaped().toUtf8() + "\"/>";
        xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\"/>";
    }
    // The style formats list holds a date format of its own ahead of cellXfs: a reader that
    // counted both lists as one would show plain cells as dates.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
        + numFmts + "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>" + xfs
        + "</cellXfs></styleSheet>";
}

} // namespace testsupport
