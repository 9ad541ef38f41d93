#pragma once

#include "core/import/CsvLayouts.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class ProgressSink;

// Why a row could not be read or written: the reader's one exception, thrown
// by the body reader and by row targets and caught by the file import, which
// reports it with the record number.
class CsvReadError
{
public:
    explicit CsvReadError(const QString &text) : m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// A field's text read as a number the way the assistants write them ("12.50",
// "-3", " 1e2 "): the value in ten-thousandths (four decimals are kept, as
// in a currency amount); false when the text is not a number or too large.
bool ParseCsvNumber(QStringView text, qint64 &tenThousandths);

// A number field's value as it goes into the store, unchanged: a whole
// number as a 64-bit integer (exactly), any other number as a double; null
// when the text is not a number.
QVariant CsvNumberValue(QStringView text);

// The largest cell the reader takes, and about the most text one record may
// hold, in bytes of the text as the store keeps it (UTF-8): 32 MB and 48 MB.
// They keep the memory an import takes well below 200 MB whatever the file.
constexpr qsizetype CsvMaxCellBytes = qsizetype(32) * 1024 * 1024;
constexpr qsizetype CsvMaxRecordBytes = qsizetype(48) * 1024 * 1024;

// The size of text in UTF-8.
qsizetype Utf8Size(QStringView text);

// Where the rows of a file go. The database target writes them; tests and the
// fuzz target use targets of their own.
class CsvRowTarget
{
public:
    virtual ~CsvRowTarget() = default;
    // Writes one complete row (values in the layout's column order). Throws
    // CsvReadError when it cannot.
    virtual void postRow(const QVector<QVariant> &values) = 0;
    // Stores a description text in a new file; returns its path. Throws
    // CsvReadError when it cannot.
    virtual QString storeDescription(const QString &text) = 0;
    // Copies a description file (an absolute path, or a bare name in the
    // folder named like the CSV file) into the description store; returns the
    // new path, or empty text when the copy failed.
    virtual QString copyDescriptionFile(const QString &reference, int referenceClass) = 0;
    // Copies the Taobao pictures named (one a line) into the picture store.
    virtual void copyTaobaoPictures(const QString &names) = 0;
    // Copies one Paipai picture file (a name in the picture folder).
    virtual void copyPaipaiPicture(const QString &fileName) = 0;
};

// The record and field loops over the text after the header. consume() and
// finish() throw CsvReadError when a row cannot be made or written. Rows are split
// at the terminator outside quotes; fields at the layout's separator outside
// quotes, and each goes to the column its header name stands for. In a TAB
// file a row with fewer fields than the header is continued by the next line;
// a spreadsheet-saved (comma) file has one record per line outside quotes and
// skips empty lines. A quote still open at the end of the file ends its field
// there (a notice names the record).
class CsvBodyReader
{
public:
    CsvBodyReader(const ReaderLayout &layout, const QString &terminator, int categoryId,
                  bool importPictures, CsvRowTarget &target, ProgressSink &progress);

    // Parses every complete line at the start of buffer and removes it from
    // the buffer (keeping the unfinished last line). With atEnd the rest of
    // the buffer is the last line.
    void consume(QString &buffer, bool atEnd);
    // The end of the file: posts the pending row unless it has no title.
    void finish();

    // Records started so far (the number in error texts).
    int recordCount() const { return m_records; }
    // The record the row being posted began at (a row is posted once the
    // next record begins, or at the end).
    int rowRecord() const { return m_rowRecord; }
    int rowsPosted() const { return m_posted; }
    // Notices about the text read (an unfinished quote), one a line.
    const QStringList &notices() const { return m_notices; }

private:
    void beginLine();
    void field(const QChar *data, qsizetype length);
    void endLine(const QChar *data, qsizetype end);
    void checkOpenCell(const QChar *data, qsizetype length);
    qsizetype cellSize(const QChar *data, qsizetype length);
    void refuseCell();
    void postPendingRow();
    void applyPictures();
    QVariant convert(int column, QStringView raw);

    const ReaderLayout &m_layout;
    CsvRowTarget &m_target;
    ProgressSink &m_progress;
    QString m_terminator;
    int m_categoryId;
    bool m_importPictures;

    // scanning state, as offsets into the buffer
    qsizetype m_scan = 0;
    qsizetype m_fieldStart = 0;
    bool m_inQuotes = false;
    bool m_lineStarted = false;
    bool m_commaSeparated = false;

    // record state
    QVector<QVariant> m_row;
    bool m_rowPending = false;
    bool m_recordComplete = false;
    int m_fieldIndex = 0;
    int m_records = 0;
    int m_rowRecord = 0;
    int m_posted = 0;
    int m_progressMaximum = 1000;
    qsizetype m_recordBytes = 0;
    // The unfinished field's UTF-8 size so far, counted over its first
    // m_openCounted characters (only once it may be too large).
    qsizetype m_openCounted = 0;
    qsizetype m_openBytes = 0;
    QStringList m_notices;
};
