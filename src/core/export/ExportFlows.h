#pragma once

#include <QList>
#include <QString>

#include "core/export/CsvWriter.h"
#include "core/store/Category.h"
#include "core/store/JobList.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"

class ProgressSink;
class Database;

// The questions an export asks while it runs. The export window answers them
// with its boxes, the command line from its options, tests from a script.
class ExportQuestions
{
public:
    virtual ~ExportQuestions() = default;
    // One file, which exists: ChoiceOverwrite (Yes), ChoiceMerge (No) or
    // ChoiceCancel. The text is SingleExistingFileQuestion().
    virtual ExistingFileChoice askSingleExistingFile(const QString &filePath) = 0;
    // A job of the list whose file exists: any ExistingFileChoice (the
    // existing-file question window).
    virtual ExistingFileChoice askExistingFile(const QString &filePath) = 0;
    // A job of the list failed: true to go on with the next one. The text is
    // ExportFailedContinueQuestion(reason) followed by the maker's contact lines.
    virtual bool askContinueAfterFailure(const QString &reason) = 0;
};

// The texts of those questions and of the export's own messages.
QString SingleExistingFileQuestion();
QString ExportFailedContinueQuestion(const QString &reason);
// "导出失败，原因：" + reason + the advice line; the maker's contact lines follow.
QString ExportFailedMessage(const QString &reason);
QString ExportSucceededQuestion(); // "导出成功，是否打开查看导出文件？"
QString ExportJobLabel(int position, int maximum, const QString &filePath);

// How an export ended.
enum class ExportOutcome {
    Succeeded,  // show the success question; folder says what to open
    Failed,     // message holds the reason (single file) or the last job's reason
    Cancelled,  // the user cancelled (existing-file question, 取消, Ctrl+C): no
                // message box; the file being written keeps its old content
    Refused,    // an input is missing: message says which, nothing was written
};

struct ExportResult
{
    ExportOutcome outcome = ExportOutcome::Succeeded;
    QString message;     // reason of a failure or a refusal
    QString firstFile;   // the file whose folder the success question opens
    int jobsWritten = 0; // jobs that ran and succeeded
    int jobsFailed = 0;  // jobs that ran and failed
    int jobsSkipped = 0; // jobs skipped by an ignore answer
};

// The remembered existing-file answer of one run of the job loop: the "all"
// answers (overwrite all, merge all, ignore all) stand for every later file.
class ExistingFileAnswers
{
public:
    // The choice for a job whose file exists (asks when no "all" answer stands).
    ExistingFileChoice choiceFor(const QString &filePath, ExportQuestions &questions);
    ExistingFileChoice kept() const { return m_kept; }

private:
    ExistingFileChoice m_kept = ChoiceOverwrite;
};

// The single-category page: one category (or all, id 0) into one file.
struct SingleExportRequest
{
    QString filePath;          // as typed; ".csv" is appended when missing
    ExportFormat format = FormatTaobao4;
    bool categoryChosen = true;
    int categoryId = 0;        // 0: all categories
    RowRange rowRange = AllRows;
    bool pictures = true;
    // Named like the file or "images" (Paipai: always named like the file).
    PictureFolderMode pictureFolder = PictureFolderSameName;
    bool descriptionFiles = false;
};
ExportResult ExportSingleFile(const Database &db, const SingleExportRequest &request,
                              ExportQuestions &questions, ProgressSink &rows);

// The multi-category page, step one: builds the job list from the chosen
// categories. False with "查询导出文件失败，原因：" + the reason; jobs added
// before the failure stay.
struct ExportJobQuery
{
    QString outputFolder;
    QList<Category> categories; // the export category list, in list order
    JobRange jobRange = JobRangeAll; // all levels, main only, sub only
    QString prefix;
    QString suffix;
    PictureFolderMode pictureMode = PictureFolderSameName; // or "images", or givenFolder
    QString givenFolder;
    bool pictures = true;
};
bool QueryExportJobs(const Database &db, const ExportJobQuery &query, QString &errorText);

// The multi-category page, step two: writes every job of the list.
ExportResult ExportJobList(const Database &db, ExportFormat format, bool descriptionFiles,
                           ExportQuestions &questions, ProgressSink &jobs, ProgressSink &rows);
// The same with the jobs read before (ReadExportJobs), maybe on another
// connection: the job list is the scratch state of the connection that made
// it, so a worker thread's connection gets the window's jobs this way.
ExportResult ExportJobList(const Database &db, const QList<TransferJob> &jobRows, ExportFormat format,
                           bool descriptionFiles, ExportQuestions &questions, ProgressSink &jobs, ProgressSink &rows);
