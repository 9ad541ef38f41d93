#pragma once

#include <QString>

#include "core/import/ImportReport.h"
#include "core/store/Listings.h"

class ProgressSink;
class Database;

// Reads one Taobao Assistant (4.x or 5.x) or Paipai Assistant CSV file into
// the table of its layout, as rows of the category categoryId: descriptions
// become files of the description store, and with importPictures the pictures
// are copied from pictureFolder into the picture store: the folder
// pictureStore on a SQLite store, the store's own rows on PostgreSQL (see
// FileStores.h), written inside the connection's open transaction.
//
// dataKind is the import's data kind: KindTaobao4 (or KindTaobao5) for Taobao
// files, KindPaipai for Paipai. A Taobao file is read as 5.x or 4.x by its own
// first line; dataKind becomes KindTaobao5 when it is a 5.x file and is otherwise left as it is, so that across a job
// it tells whether any 5.x rows wait in the staging table.
//
// On failure returns false with errorText set; rows posted before the failure
// stay in the table. rowsPosted, when given, receives the number of rows
// written; report, when given, gets this file's counts and notices added
// (also on failure).
//
// The file may be UTF-16 (LE or BE) or UTF-8 with its byte-order mark, or
// without one UTF-8 or GB18030; TAB-separated, or comma-separated with
// standard quoting when a spreadsheet program saved it. Columns are matched
// by name in any order.
bool ImportCsvFile(const Database &db, const QString &filePath, int categoryId, QString &errorText,
                   const QString &pictureStore, const QString &pictureFolder, bool importPictures,
                   ProgressSink &progress, DataKind &dataKind, int *rowsPosted = nullptr,
                   ImportReport *report = nullptr);

// The size of the blocks the file is read in, in bytes; the header lines must
// lie within the first block's first CsvReadBlockBytes / 2 characters.
constexpr qint64 CsvReadBlockBytes = 50000;

// The refusal texts of the reader.
QString CsvOpenFailedText(const QString &filePath, const QString &systemMessage);
QString CsvNoByteOrderMarkText(const QString &filePath, DataKind dataKind);
QString CsvNotTaobaoText(const QString &filePath);
QString CsvNotPaipaiText(const QString &filePath);
QString CsvRowErrorText(const QString &filePath, int recordNumber, const QString &message);
QString CsvYouaRefusedText();

