#pragma once

// What the commands of ferrymark-cli share: option values read from text,
// the failure and usage replies, the category look-ups and the progress
// drawn on a terminal.

#include "cli/Cli.h"

#include "core/export/ExistingFileChoice.h"
#include "core/store/Listings.h"
#include "core/util/DataKind.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/ProgressSink.h"

#include <QElapsedTimer>
#include <QString>

class Database;

namespace cli {

// --- Replies -----------------------------------------------------------------

// "ferrymark-cli: COMMAND: PROBLEM" and the hint to --help; returns CliUsage.
int usage(CliContext &context, const QString &command, const QString &problem);

// "ferrymark-cli: COMMAND takes no arguments"; returns CliUsage.
int rejectArguments(CliContext &context, const QString &command);

// A text written for a message box, with its CR LF line breaks made plain
// line breaks for a terminal.
QString forTerminal(QString text);

// Writes the message-box text (see forTerminal) on its own line; returns CliFailure.
int fail(CliContext &context, const QString &text);

// Writes the text unchanged on its own line; returns CliFailure.
int failVerbatim(CliContext &context, const QString &text);

// --- Option values -----------------------------------------------------------

// --kind taobao|paipai: the data kind of the import window (KindTaobao4 or KindPaipai).
bool parseImportKind(const QString &text, DataKind &kind);

// A category id above 0 (--into).
bool parseCategoryId(const QString &text, int &id);

// A category id, or 0 for all categories (--category).
bool parseCategoryIdOrAll(const QString &text, int &id);

// --range all|main|sub.
bool parseJobRange(const QString &text, JobRange &range);

// --picture-folder same|images: the folder named like the file or "images" beside it.
bool parsePictureFolder(const QString &text, PictureFolderMode &mode);

// --picture-mode same|images|given: as --picture-folder, or a folder given by --picture-dir.
bool parsePictureMode(const QString &text, PictureFolderMode &mode);

// The options import-dir and export-dir share: how the folder tree is walked.
struct FolderWalkOptions
{
    JobRange range = JobRangeAll;                          // --range
    QString prefix;                                        // --prefix
    QString suffix;                                        // --suffix
    PictureFolderMode pictureMode = PictureFolderSameName; // --picture-mode
    bool pictureModeGiven = false;
};

// Takes arg, and its value from the front of args, when it is one of those
// options and a value follows; taken tells whether it was. False with the
// usage problem when the value is wrong.
bool takeFolderWalkOption(const QString &arg, QStringList &args, FolderWalkOptions &options, bool &taken,
                          QString &problem);

// --format tb4|tb5|paipai|general.
bool parseExportFormat(const QString &text, ExportFormat &format);

// Whether one file is written or a whole job list, which decides what the
// answers to an existing file mean.
enum class ExportTargets { SingleFile, JobList };

// --if-exists: overwrite|merge|cancel for one file; overwrite|merge|ignore|cancel
// for a job list, where each answer stands for every later file.
bool parseExistingFileChoice(const QString &text, ExportTargets targets, ExistingFileChoice &choice);

// --- Categories --------------------------------------------------------------

// The name of an existing category. False when there is none with that id
// (errorText empty) or when the store cannot tell (errorText set).
bool lookUpCategoryName(const Database &database, int id, QString &name, QString &errorText);

// "没有编号为 ID 的分类。" and the advice to choose an existing category.
QString noSuchCategoryText(int id);

// --- Progress ----------------------------------------------------------------

// Ctrl+C while a transfer runs: the first press asks the transfer to stop at
// the next row (an export keeps the old file, an import keeps nothing of the
// run); a second press ends the program at once. Installed while a
// TerminalProgress lives.
bool interruptRequested();

// Progress drawn on stderr when it is a terminal (nothing at all otherwise).
//
// A RowCounter redraws one line in place, at most a few times a second, and
// ends it with the last label when it finishes (or is destroyed). JobLines
// prints each label (a finished job) as a line of its own over whatever the
// line showed; a job line may restart a row counter, so that the next file's
// counter draws at once on a fresh line. Line breaks inside a label become
// spaces.
class TerminalProgress final : public ProgressSink
{
public:
    enum Style { RowCounter, JobLines };

    TerminalProgress(QTextStream &err, bool enabled, Style style = RowCounter);
    ~TerminalProgress() override;

    // JobLines: each job line takes the place of rowCounter's line.
    void restartAfterEachJob(TerminalProgress &rowCounter);

    void setLabelText(const QString &text) override;
    void setMaximum(int) override {}
    void setPosition(int) override {}
    // After Ctrl+C (see interruptRequested).
    bool isCancelled() const override;

    // RowCounter: shows the last label and ends its line, when one was drawn.
    void finishLine();

private:
    // The line was overwritten: the next label starts a new one.
    void abandonLine();
    void drawLabel();

    QTextStream &m_err;
    bool m_enabled;
    Style m_style;
    TerminalProgress *m_rowCounter = nullptr;
    QString m_label;
    QElapsedTimer m_lastDrawn; // invalid while no line is open
};

} // namespace cli
