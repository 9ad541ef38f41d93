/*
 * Imports a single data file, or the files found in a folder, into a new or an existing category
 * and reports what was read. Both commands check their options first, then open the store, resolve
 * the target category's name, run the import and share one success report. The folder command also
 * works through a job list kept in the store: it fills the list, counts it, imports from it and
 * clears it, and holds a lock meanwhile. Notices and progress go to the error stream, the summary
 * to the output stream.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/import/ImportFlows.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/JobList.h"
#include "core/store/Schema.h"
#include "core/store/StoreRunLock.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/StartupErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace cli;

namespace {

// The window's failure box: heading, reason, advice and the maker's lines.
int failImport(CliContext &context, const QString &reason)
{
    return fail(context, ImportFailedMessage(reason) + MakerContactLines());
}

// The import's notices, one a line on stderr.
void printNotices(CliContext &context, const ImportReport &report)
{
    // Called on success and on failure, since an import that stops halfway may already have
    // gathered notices.
    for (const QString &line : report.noticeLines())
        context.err << line << '\n';
}

// Reports the result of an import that succeeded.
int finishImport(CliContext &context, const Database &database, int categoryId, int files, int rows,
                 const ImportReport &report)
{
    // Written before the summary; callers must have ended the row counter by now, or the notices
    // would run into its line.
    printNotices(context, report);
    // The import succeeded: a name the store cannot give now is left out.
    QString name;
    // Takes the lookup's error text and is then ignored: the data is already in the store, so a
    // failed lookup must not turn the result into a failure. The name is then simply empty.
    QString unnamed;
    lookUpCategoryName(database, categoryId, name, unnamed);
    // The four values go into one arg call, which fills all places in a single pass. With chained
    // calls a category named "Sale %3" would have its own %3 replaced by the file count. That form
    // takes strings only, hence QString::number.
    context.out << ImportSucceededText() << '\n'
                << QCoreApplication::translate("CliImport", "分类 %1：%2，%3 个文件，%4 条记录")
                       .arg(QString::number(categoryId), name, QString::number(files), QString::number(rows))
                << QCoreApplication::translate("CliImport", "，复制图片 %1 张，未找到图片 %2 张")
                       .arg(report.picturesCopied)
                       .arg(report.picturesMissing)
                << '\n';
    return CliSuccess;
}

} // namespace

// Imports one file. Without --into a new category is made; with it the rows go to the category of
// that id, which --rename may also rename.
int runImportCommand(CliContext &context)
{
    const QString command = QStringLiteral("import");
    QString file;
    // Doubles as the mark for a missing --kind: the option offers only taobao and paipai, so
    // finding this value after the loop means that none was given.
    DataKind kind = KindYoua; // none given
    // 0 means a new category; the checks and the request below rely on this.
    int into = 0;
    bool rename = false;
    bool noPictures = false;
    QString pictures;
    bool picturesGiven = false;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // False when the option is the last argument. "--kind" at the end then falls through to
        // the unexpected-argument branch instead of reading past the list.
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--kind") && hasValue) {
            if (!parseImportKind(args.takeFirst(), kind))
                return usage(context, command,
                             QCoreApplication::translate("CliImport", "--kind takes taobao or paipai"));
        } else if (arg == QLatin1String("--into") && hasValue) {
            if (!parseCategoryId(args.takeFirst(), into))
                return usage(context, command, QCoreApplication::translate("CliImport", "--into takes a category id"));
        } else if (arg == QLatin1String("--rename")) {
            rename = true;
        } else if (arg == QLatin1String("--pictures") && hasValue) {
            pictures = args.takeFirst();
            picturesGiven = true;
        } else if (arg == QLatin1String("--no-pictures")) {
            noPictures = true;
        } else if (arg.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return usage(context, command, QCoreApplication::translate("CliImport", "unexpected argument %1").arg(arg));
        } else {
            // Only a double dash marks an option here, so a file called -old.csv is accepted,
            // while the export commands refuse a name with a leading dash. A second name is an
            // error.
            file = arg;
        }
    }
    if (file.isEmpty())
        return usage(context, command, QCoreApplication::translate("CliImport", "no FILE given"));
    if (kind == KindYoua)
        return usage(context, command, QCoreApplication::translate("CliImport", "--kind is required"));
    // A new category has no earlier name to change, so the option makes sense only with an
    // existing one.
    if (rename && into == 0)
        return usage(context, command, QCoreApplication::translate("CliImport", "--rename needs --into"));
    if (picturesGiven && noPictures)
        return usage(context, command,
                     QCoreApplication::translate("CliImport", "--pictures and --no-pictures exclude each other"));

    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
    QString errorText;

    SingleFileImport request;
    // Categories and jobs keep the path: make it independent of the working folder.
    request.filePath = QFileInfo(file.trimmed()).absoluteFilePath();
    // These fields must agree: for --into 12 newCategory is false and the id is 12; without --into
    // newCategory is true and the id is 0.
    request.newCategory = into == 0;
    request.existingCategoryId = into;
    request.renameCategory = rename;
    // A failed lookup has two meanings: an empty error text says that the store has no such
    // category, a filled one that the store could not be read.
    if (into > 0 && !lookUpCategoryName(database, into, request.existingCategoryName, errorText))
        return fail(context, errorText.isEmpty() ? noSuchCategoryText(into) : errorText);
    if (noPictures) {
        request.importPictures = false;
    } else if (picturesGiven) {
        request.pictureFolder = QFileInfo(pictures.trimmed()).absoluteFilePath();
    } else {
        // With neither picture option the folder is derived from the file's path, and pictures are
        // imported only if that folder exists. A folder named with --pictures is not tested here
        // but left to the input check below.
        request.pictureFolder = ProposedPictureFolder(request.filePath);
        request.importPictures = QFileInfo(request.pictureFolder).isDir();
    }
    // Comes after the picture settings because it judges the finished request; an empty text means
    // no objection.
    const QString refusal = CheckSingleFileInputs(request);
    if (!refusal.isEmpty())
        return fail(context, refusal);
    // A missing proposed folder does not stop the import, so the user is told that pictures are
    // left out. With --no-pictures that was asked for and needs no hint.
    if (!noPictures && !request.importPictures)
        context.err << QCoreApplication::translate("CliImport", "提示：图片目录不存在，本次不导入图片：%1")
                           .arg(QDir::toNativeSeparators(request.pictureFolder))
                    << '\n';

    DataKind dataKind = kind;
    int categoryId = 0;
    int rows = 0;
    ImportReport report;
    {
        // The block ends the counter's life before finishImport writes. On failure the function
        // returns from inside the block, so the counter's line has to be finished by hand before
        // the notices.
        TerminalProgress rowCounter(context.err, context.errIsTerminal);
        if (!ImportSingleFile(database, request, dataKind, categoryId, rowCounter, errorText, &rows, &report)) {
            rowCounter.finishLine();
            printNotices(context, report);
            return failImport(context, errorText);
        }
    }
    return finishImport(context, database, categoryId, 1, rows, report);
}

// Imports the matching files of a folder into one category, using a job list in the store between
// the search and the import.
int runImportDirCommand(CliContext &context)
{
    const QString command = QStringLiteral("import-dir");
    ImportFolderQuery query;
    FolderWalkOptions walk;
    DataKind kind = KindYoua; // none given
    bool rename = false;
    bool pictureDirGiven = false;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        bool taken = false;
        QString problem;
        // Goes first because it handles the options shared with export-dir and may take a value
        // from args; hasValue must be computed after it.
        if (!takeFolderWalkOption(arg, args, walk, taken, problem))
            return usage(context, command, problem);
        if (taken)
            continue;
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--kind") && hasValue) {
            if (!parseImportKind(args.takeFirst(), kind))
                return usage(context, command,
                             QCoreApplication::translate("CliImport", "--kind takes taobao or paipai"));
        } else if (arg == QLatin1String("--into") && hasValue) {
            if (!parseCategoryId(args.takeFirst(), query.existingCategoryId))
                return usage(context, command, QCoreApplication::translate("CliImport", "--into takes a category id"));
            // Switches the query from a new to an existing category; --rename is checked against
            // this flag after the loop, so the order of the two options does not matter.
            query.newCategory = false;
        } else if (arg == QLatin1String("--rename")) {
            rename = true;
        } else if (arg == QLatin1String("--picture-dir") && hasValue) {
            query.givenPictureFolder = args.takeFirst();
            pictureDirGiven = true;
        } else if (arg == QLatin1String("--no-pictures")) {
            query.importPictures = false;
        } else if (arg.startsWith(QLatin1String("--")) || !query.folder.isEmpty()) {
            return usage(context, command, QCoreApplication::translate("CliImport", "unexpected argument %1").arg(arg));
        } else {
            query.folder = arg;
        }
    }
    if (query.folder.isEmpty())
        return usage(context, command, QCoreApplication::translate("CliImport", "no DIR given"));
    if (kind == KindYoua)
        return usage(context, command, QCoreApplication::translate("CliImport", "--kind is required"));
    if (rename && query.newCategory)
        return usage(context, command, QCoreApplication::translate("CliImport", "--rename needs --into"));
    query.jobRange = walk.range;
    query.prefix = walk.prefix;
    query.suffix = walk.suffix;
    query.pictureMode = walk.pictureMode;
    // --picture-dir alone implies the given mode. An explicit --picture-mode is kept, so a
    // contradictory pair is refused by the checks below rather than silently changed.
    if (pictureDirGiven && !walk.pictureModeGiven)
        query.pictureMode = PictureFolderGiven;
    if (query.pictureMode == PictureFolderGiven && !pictureDirGiven)
        return usage(context, command,
                     QCoreApplication::translate("CliImport", "--picture-mode given needs --picture-dir"));
    // Together with the check above this leaves two valid cases: mode given with a folder, or
    // another mode without one.
    if (query.pictureMode != PictureFolderGiven && pictureDirGiven)
        return usage(context, command,
                     QCoreApplication::translate("CliImport", "--picture-dir goes with --picture-mode given"));
    query.renameCategory = rename;
    // Made absolute before the folder test and the query, so both see the same path whatever the
    // working folder is.
    query.folder = QFileInfo(query.folder.trimmed()).absoluteFilePath();
    if (pictureDirGiven)
        query.givenPictureFolder = QFileInfo(query.givenPictureFolder.trimmed()).absoluteFilePath();
    if (!QFileInfo(query.folder).isDir())
        return fail(context, QCoreApplication::translate("CliImport", "导入目录不存在：%1")
                                 .arg(QDir::toNativeSeparators(query.folder)));

    // Must stay declared before the lock: locals are destroyed in reverse order, so the lock goes
    // while the database object it was built on still exists.
    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return fail(context, failure.text());
    // The job list is this run's own: no other writer may touch it between
    // the query and the import.
    const StoreRunLock lock(database);
    QString errorText;
    if (!query.newCategory
        && !lookUpCategoryName(database, query.existingCategoryId, query.existingCategoryName, errorText))
        return fail(context, errorText.isEmpty() ? noSuchCategoryText(query.existingCategoryId) : errorText);

    int categoryId = 0;
    // Fills the job list in the store and sets categoryId. ImportJobList is not handed the id, so
    // the category named in the final report is the one set here.
    if (!QueryImportFolder(database, query, categoryId, errorText))
        return fail(context, QCoreApplication::translate("CliImport", "查询导入文件失败，原因：%1").arg(errorText));
    // The count is taken now because the list is cleared before the report that shows it.
    int files = 0;
    if (!CountImportJobs(database, files, errorText))
        return fail(context, errorText);
    // An empty list is reported as a failure, so a mistyped prefix or suffix does not pass for a
    // successful import.
    if (files == 0)
        return fail(context, NoImportJobsText());

    DataKind dataKind = kind;
    int rows = 0;
    ImportReport report;
    {
        // Declared before jobLines, which restarts it after each job, so that it also outlives it.
        TerminalProgress rowCounter(context.err, context.errIsTerminal);
        TerminalProgress jobLines(context.err, context.errIsTerminal, TerminalProgress::JobLines);
        jobLines.restartAfterEachJob(rowCounter);
        const bool ok = ImportJobList(database, dataKind, jobLines, rowCounter, errorText, &rows, &report);
        // The list is cleared whether or not the import succeeded, before ok is tested. The
        // separate variable keeps a clearing error from overwriting the import's own errorText.
        QString clearError; // the job list was this run's scratch state
        ClearImportJobs(database, clearError);
        if (!ok) {
            rowCounter.finishLine();
            printNotices(context, report);
            return failImport(context, errorText);
        }
    }
    return finishImport(context, database, categoryId, files, rows, report);
}
