/*
 * Builds small zip archives from lists of name and content pairs, and reads such archives back
 * into the same kind of list. XlsxParts makes the parts of a one-sheet workbook in memory,
 * WriteZip puts a list on disk, and ReadZipParts returns what a file holds. Because the list sits
 * between these steps, a caller can change, add or drop a part before writing. Part order is kept
 * in both directions.
 */
#pragma once

// Hand-made workbook files for the reader tests: zips put together from given parts.

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include "TestHelpers.h"

using ZipParts = QList<QPair<QString, QByteArray>>;

inline bool WriteZip(const QString& path, const ZipParts& parts) {
    QFile::remove(path);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    // Nothing reaches the disk in this loop: libzip records the sources and reads them in
    // zip_close.
    for (const auto& part : parts) {
        // libzip keeps the buffer until zip_close; it frees its own copy.
        void* copy = malloc(size_t(part.second.size()) + 1);
        memcpy(copy, part.second.constData(), size_t(part.second.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(part.second.size()), 1);
        // Without an overwrite flag, a second part with the same name makes the add fail, so the
        // whole archive is dropped and the result is false.
        if (!source || zip_file_add(archive, part.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// The data goes in as it is, without escaping, so it must already be well-formed row markup.
inline QByteArray SheetXml(const QByteArray& sheetData) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

// A workbook of one sheet "Sheet1" with the given sheet data, shared strings and cell formats.
inline ZipParts XlsxParts(const QByteArray& sheetData, const QByteArray& sharedStrings = {},
                          const QByteArray& styles = {}, const QByteArray& workbookProperties = {}) {
    ZipParts parts;
    parts.append({QStringLiteral("xl/workbook.xml"),
                  "<?xml version=\"1.0\"?><workbook "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                      workbookProperties +
                      "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
    // The sheet is found through rId1: the workbook names that id, and the target here is relative
    // to xl/, giving xl/worksheets/sheet1.xml. Change the id or the path in both places.
    parts.append(
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"});
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), SheetXml(sheetData)});
    // Empty content leaves the part out altogether instead of writing an empty table.
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      "<?xml version=\"1.0\"?><sst "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                          sharedStrings + "</sst>"});
    if (!styles.isEmpty())
        parts.append({QStringLiteral("xl/styles.xml"),
                      "<?xml version=\"1.0\"?><styleSheet "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                          styles + "</styleSheet>"});
    return parts;
}

// Every entry of a zip, in order.
inline ZipParts ReadZipParts(const QString& path) {
    ZipParts parts;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // A file that can't be opened gives an empty list, just as an archive without entries does.
    if (!archive) return parts;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0) continue;
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file) continue;
        QByteArray bytes(qsizetype(stat.size), '\0');
        const zip_int64_t n = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        // Cut to the count really read, so a short read leaves no trailing zero bytes. An entry
        // whose read fails is left out.
        if (n >= 0) parts.append({QString::fromUtf8(stat.name), bytes.left(qsizetype(n))});
    }
    zip_discard(archive);
    return parts;
}
