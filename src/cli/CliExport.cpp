/*
 * Turns the command lines for a single-file export and for a folder of export jobs into requests
 * for the export core, then maps the outcome to output and an exit code. Both commands go the same
 * way: collect the options, check that the required ones are there, make paths absolute, open the
 * store, run the export. Usage errors therefore come before the store is touched. Questions the
 * core asks on the way are answered from the options by one object, which also remembers the file
 * asked about so that a cancelled run can name it.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/export/ExportFlows.h"
#include "core/export/ExportJobWalk.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace cli;

namespace {

// The questions of an export answered from the command's options.
class OptionAnswers final : public ExportQuestions
{
public:
    // The choice is fixed for the whole run: each existing file gets the same answer, taken from
    // --if-exists or the cancel default.
    OptionAnswers(QTextStream &err, ExistingFileChoice existingFileChoice) : m_err(err), m_choice(existingFileChoice) {}

    ExistingFileChoice askSingleExistingFile(const QString &filePath) override
    {
        m_refusedFile = filePath;
        return m_choice;
    }
    ExistingFileChoice askExistingFile(const QString &filePath) override
    {
        m_refusedFile = filePath;
        return m_choice;
    }
    // The answer is to go on, so one failed job does not end a job list. The reason has to be
    // written here, because runExportDirCommand later prints only the number of failures, not
    // their causes.
    bool askContinueAfterFailure(const QString &reason) override
    {
        m_err << QCoreApplication::translate("CliExport", "导出失败，原因：%1").arg(reason) << '\n';
        // Pushes the reason out of the stream's buffer now, so that it appears while the export is
        // still running.
        m_err.flush();
        return true;
    }
    // The existing file that made the export stop (with --if-exists cancel).
    QString refusedFile() const { return m_refusedFile; }

private:
    // Borrowed, not owned: the stream must outlive this object. Both commands keep the object as a
    // local while the context belongs to their caller.
    QTextStream &m_err;
    ExistingFileChoice m_choice;
    // Path of the latest question, stored whatever the answer was, so it says why an export
    // stopped only after a Cancelled outcome. It stays empty when no question was asked.
    QString m_refusedFile;
};

// Explains a Cancelled outcome, which has two possible causes: an interrupt, or an existing file
// met with the cancel choice.
int reportCancelled(CliContext &context, const QString &file)
{
    // Tested first because an interrupted export may have asked no question; file could then be
    // empty, and the message about an existing file would name nothing.
    if (interruptRequested()) {
        context.err << "ferrymark-cli: interrupted; the file being written keeps its old content\n";
        return CliFailure;
    }
    context.err << "ferrymark-cli: " << QDir::toNativeSeparators(file)
                << " exists; nothing was written (see --if-exists)\n";
    return CliFailure;
}

} // namespace

// Exports to one file. Options may come in any order and a repeated one overwrites its earlier
// value; the first argument without a leading dash is FILE.
int runExportCommand(CliContext &context)
{
    const QString command = QStringLiteral("export");
    SingleExportRequest request;
    QString file;
    // Without --if-exists an existing file is left alone and the export stops.
    ExistingFileChoice existingFileChoice = ChoiceCancel;
    bool formatGiven = false;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // Taken after the option itself was removed. An option that needs a value but stands last
        // fails its branch and ends as an unexpected argument: for "out.csv --format" the message
        // names --format.
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--format") && hasValue) {
            if (!parseExportFormat(args.takeFirst(), request.format))
                return usage(context, command,
                             QCoreApplication::translate("CliExport", "--format takes tb4, tb5, paipai or general"));
            formatGiven = true;
        } else if (arg == QLatin1String("--category") && hasValue) {
            // Uses the parser that also accepts the value for all categories, unlike the import
            // commands, which need one definite category for --into.
            if (!parseCategoryIdOrAll(args.takeFirst(), request.categoryId))
                return usage(context, command,
                             QCoreApplication::translate("CliExport", "--category takes a category id"));
        } else if (arg == QLatin1String("--checked")) {
            request.rowRange = CheckedRows;
        } else if (arg == QLatin1String("--no-pictures")) {
            request.pictures = false;
        } else if (arg == QLatin1String("--picture-folder") && hasValue) {
            // Parsed into a local first, so the request's own default folder mode stays in force
            // unless the option is given and valid.
            PictureFolderMode folder = PictureFolderSameName;
            if (!parsePictureFolder(args.takeFirst(), folder))
                return usage(context, command,
                             QCoreApplication::translate("CliExport", "--picture-folder takes same or images"));
            request.pictureFolder = folder;
        } else if (arg == QLatin1String("--desc-files")) {
            request.descriptionFiles = true;
        } else if (arg == QLatin1String("--if-exists") && hasValue) {
            // The target kind tells the parser which choices are valid: ignore is offered for a
            // job list but not for a single file.
            if (!parseExistingFileChoice(args.takeFirst(), ExportTargets::SingleFile, existingFileChoice))
                return usage(context, command,
                             QCoreApplication::translate("CliExport", "--if-exists takes overwrite, merge or cancel"));
        } else if (!arg.startsWith(QLatin1Char('-')) && file.isEmpty()) {
            file = arg;
        } else {
            return usage(context, command, QCoreApplication::translate("CliExport", "unexpected argument %1").arg(arg));
        }
    }
    if (file.isEmpty())
        return usage(context, command, QCoreApplication::translate("CliExport", "FILE is missing"));
    // The request already holds some format value, so the flag is the only sign that the user
    // really chose one.
    if (!formatGiven)
        return usage(context, command, QCoreApplication::translate("CliExport", "--format is missing"));
    // The description-file option belongs to the general format only.
    if (request.format != FormatGeneral)
        request.descriptionFiles = false;
    // Resolved against the working folder once, so the rest of the export does not depend on it.
    request.filePath = QFileInfo(file).absoluteFilePath();

    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return failVerbatim(context, failure.text());
    OptionAnswers answers(context.err, existingFileChoice);
    // Lives to the end: its last counter line is drawn after the outcome's text.
    TerminalProgress rowCounter(context.err, context.errIsTerminal);
    const ExportResult result = ExportSingleFile(database, request, answers, rowCounter);
    // Success prints the path of the first file written, for a caller to pick up; the other
    // outcomes print a message and give a failure code.
    switch (result.outcome) {
    case ExportOutcome::Succeeded:
        context.out << QDir::toNativeSeparators(result.firstFile) << '\n';
        return CliSuccess;
    case ExportOutcome::Cancelled:
        return reportCancelled(context, answers.refusedFile());
    case ExportOutcome::Failed:
        return failVerbatim(context, QCoreApplication::translate("CliExport", "导出失败，原因：%1").arg(result.message));
    case ExportOutcome::Refused:
        return failVerbatim(context, result.message);
    }
    // Reached only if the outcome is none of the enumerators above; the switch has no default, so
    // a compiler can warn when a new one is added.
    return CliFailure;
}

// Exports categories as a list of jobs into a folder. The category ids are only collected while
// parsing; they can be checked against the tree once the store is open.
int runExportDirCommand(CliContext &context)
{
    const QString command = QStringLiteral("export-dir");
    ExportJobQuery query;
    FolderWalkOptions walk;
    QList<int> categoryIds;
    QString folder;
    ExportFormat format = FormatTaobao4;
    bool formatGiven = false;
    bool descriptionFiles = false;
    ExistingFileChoice existingFileChoice = ChoiceCancel;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        bool taken = false;
        QString problem;
        // The options shared with import-dir are tried first. The call may remove a value from
        // args, which is why hasValue is computed only after it.
        if (!takeFolderWalkOption(arg, args, walk, taken, problem))
            return usage(context, command, problem);
        if (taken)
            continue;
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--format") && hasValue) {
            if (!parseExportFormat(args.takeFirst(), format))
                return usage(context, command,
                             QCoreApplication::translate("CliExport", "--format takes tb4, tb5, paipai or general"));
            formatGiven = true;
        } else if (arg == QLatin1String("--category") && hasValue) {
            int id = 0;
            if (!parseCategoryIdOrAll(args.takeFirst(), id))
                return usage(context, command,
                             QCoreApplication::translate("CliExport", "--category takes a category id"));
            // --category may be repeated: "--category 3 --category 7" gives the list 3, 7, handled
            // in that order below.
            categoryIds << id;
        } else if (arg == QLatin1String("--picture-dir") && hasValue) {
            query.givenFolder = QFileInfo(args.takeFirst()).absoluteFilePath();
        } else if (arg == QLatin1String("--no-pictures")) {
            query.pictures = false;
        } else if (arg == QLatin1String("--desc-files")) {
            descriptionFiles = true;
        } else if (arg == QLatin1String("--if-exists") && hasValue) {
            if (!parseExistingFileChoice(args.takeFirst(), ExportTargets::JobList, existingFileChoice))
                return usage(context, command,
                             QCoreApplication::translate("CliExport",
                                                         "--if-exists takes overwrite, merge, ignore or cancel"));
        } else if (!arg.startsWith(QLatin1Char('-')) && folder.isEmpty()) {
            folder = arg;
        } else {
            return usage(context, command, QCoreApplication::translate("CliExport", "unexpected argument %1").arg(arg));
        }
    }
    if (folder.isEmpty())
        return usage(context, command, QCoreApplication::translate("CliExport", "DIR is missing"));
    if (!formatGiven)
        return usage(context, command, QCoreApplication::translate("CliExport", "--format is missing"));
    if (categoryIds.isEmpty())
        return usage(context, command, QCoreApplication::translate("CliExport", "--category is missing"));
    query.jobRange = walk.range;
    query.prefix = walk.prefix;
    query.suffix = walk.suffix;
    query.pictureMode = walk.pictureMode;
    // Checked before the Paipai rule below replaces the mode, so "--picture-mode given" without a
    // folder is refused for that format too.
    if (query.pictureMode == PictureFolderGiven && query.givenFolder.isEmpty())
        return usage(context, command,
                     QCoreApplication::translate("CliExport", "--picture-mode given needs --picture-dir"));
    // Paipai files keep their pictures in the folder named like the file.
    if (format == FormatPaipai)
        query.pictureMode = PictureFolderSameName;
    // As in the single export, description files go with the general format; for the others the
    // option is dropped without a message.
    if (format != FormatGeneral)
        descriptionFiles = false;
    query.outputFolder = QFileInfo(folder).absoluteFilePath();

    Database database;
    StoreFailure failure;
    if (!OpenStore(database, failure))
        return failVerbatim(context, failure.text());
    QString errorText;
    // Declared outside the block so that it survives it: the progress displays end with the block,
    // before the counts are printed.
    ExportResult result;
    {
        // The export category list, built as the window builds it: a category
        // under one listed already is left out, one above listed ones replaces them.
        CategoryTree tree;
        if (!LoadCategoryTree(database, tree, errorText))
            return failVerbatim(context, errorText);
        for (const int id : categoryIds) {
            bool found = false;
            // An ordinary id matches the category with that id. Id 0 stands for all and matches
            // each category at depth 0, so one --category 0 can add several entries.
            for (const Category &category : tree.categories) {
                if (id == 0 ? category.depth() != 0 : category.id != id)
                    continue;
                // Set before the list check, so a category left out because a listed one covers it
                // is not reported as missing.
                found = true;
                const ExportListCheck check = CheckExportListCandidate(category, query.categories);
                if (check == ReplacesListed || check == Unrelated)
                    query.categories << category;
            }
            if (!found) {
                context.err << "ferrymark-cli: no category " << id << '\n';
                return CliFailure;
            }
        }
        if (!QueryExportJobs(database, query, errorText))
            return failVerbatim(context, errorText);
        OptionAnswers answers(context.err, existingFileChoice);
        TerminalProgress jobLines(context.err, context.errIsTerminal, TerminalProgress::JobLines);
        // Not restarted by the job lines: after the last job its counter line is drawn once more.
        TerminalProgress rowCounter(context.err, context.errIsTerminal);
        result = ExportJobList(database, format, descriptionFiles, answers, jobLines, rowCounter);
        // Returned from inside the block, so this message is written while the progress displays
        // still exist; the other outcomes are reported after they are gone.
        if (result.outcome == ExportOutcome::Cancelled)
            return reportCancelled(context, answers.refusedFile());
    }
    if (result.outcome == ExportOutcome::Refused)
        return failVerbatim(context, result.message);
    // Reached even when jobs failed. With 9 written, 0 skipped and 1 failed the counts are printed
    // and the exit code is a failure; skipped jobs alone still count as success.
    context.out << result.jobsWritten << " written, " << result.jobsSkipped << " skipped, "
                << result.jobsFailed << " failed\n";
    return result.jobsFailed == 0 ? CliSuccess : CliFailure;
}
