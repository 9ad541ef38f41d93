#pragma once

#include <QString>
#include <QStringList>

#include "core/export/ExistingFileChoice.h"
#include "core/store/Listings.h"

class QIODevice;
class ProgressSink;
class Database;

// One export job: which rows go into which file, and what travels with them.
struct ExportFileJob
{
    QString filePath;          // the CSV file to write
    DataKind dataKind = KindGeneral; // general, Taobao 4.x, Taobao 5.x or Paipai
    ExistingFileChoice existingChoice = ChoiceOverwrite; // answer given for an existing file
    bool fileExisted = false;  // the file existed when the job started
    QString sourcePictureFolder; // the picture store's folder (a SQLite store; a server keeps its own)
    QString destPictureFolder;   // where pictures and description files go
    bool pictures = false;       // copy pictures
    bool descriptionFiles = false; // general format: descriptions as separate files
    RowRange rowRange = AllRows;  // all rows of the category, or the checked ones only
    int categoryId = 0;          // 0: every category
};

// Writes one export job. Fills the target table from the general rows when the
// category has none there yet, refuses with "没有数据可以导出，请重新选择！"
// before any file is touched, writes the header lines (new file) or appends
// rows only (merge), one write per line, and copies pictures and description
// files beside it. A 5.x job empties the staging table however it ends. On
// failure errorText holds the reason. The rows go to a temporary file
// (ExportTemporaryPath) that is flushed to the disk and renamed over the
// target at the end (merge: the old bytes are copied in first): a failure,
// a cancel (progress.isCancelled()) or a crash leaves the target byte for
// byte as it was. File errors name the path and the reason.
bool WriteExportFile(const Database &db, const ExportFileJob &job, ProgressSink &progress,
                     QString &errorText);

// The temporary file a job writes beside its target before renaming it over
// the target: ".NAME.ferrymark-part" in the target's folder. A leftover of an
// interrupted run may be removed at any time no export runs.
QString ExportTemporaryPath(const QString &target);
// The reason of a job the user cancelled.
QString ExportCancelledText();

// The version text of the program as the 5.x header carries it.
QString ExportProgramVersion();
// Line 1 of a 5.x file, CR LF included.
QString Taobao5VersionLine();
// Line 2 of a 5.x file: the English column names, ended by a lone LF.
QString Taobao5EnglishNamesLine();
// The column-name line of any layout from the query's field names, CR LF
// included; 用户输入名值对 is written as 用户输入名-值对.
QString ExportNamesLine(const QStringList &fieldNames);

// A number in its shortest decimal form with two places at most: 12.50 gives
// 12.5, 3.00 gives 3.
void AppendDecimal(QString &out, double value);

// The line buffer of the writer: one buffer reused for every line, sent to the
// device in one write call per line.
class CsvLineWriter
{
public:
    explicit CsvLineWriter(QIODevice &device);

    // The line being built, as UTF-16 text (little-endian on disk).
    QString &line() { return m_line; }
    // Writes the buffer in one call and empties it. False with
    // "写入文件失败！" when the write fails, "写入文件大小不符！" when fewer
    // bytes were written than buffered.
    bool flush(QString &errorText);
    // The system's error number of the last write (0 when it succeeded).
    int lastErrno() const { return m_lastErrno; }

private:
    QIODevice &m_device;
    QString m_line;
    int m_lastErrno = 0;
};
