#include "cli/Commands.h"

#include "core/export/ExportFlows.h"
#include "core/export/ExportJobWalk.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/util/ProgressSink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Progress drawn on stderr when it is a terminal. The row counter is redrawn
// in place at most a few times a second; with perJob each label (a finished
// job) is printed as a line of its own.
class CliExportProgress final : public ProgressSink
{
public:
    CliExportProgress(QTextStream &err, bool enabled, bool perJob = false)
        : m_err(err), m_enabled(enabled), m_perJob(perJob)
    {
    }
    ~CliExportProgress() override
    {
        if (m_enabled && !m_perJob && m_timer.isValid()) {
            m_err << '\r' << m_label << "\x1b[K\n";
            m_err.flush();
        }
    }
    void setLabelText(const QString &text) override
    {
        if (!m_enabled)
            return;
        m_label = text;
        m_label.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        if (m_perJob) {
            m_err << '\r' << m_label << "\x1b[K\n";
        } else {
            if (m_timer.isValid() && m_timer.elapsed() < 200)
                return;
            m_timer.start();
            m_err << '\r' << m_label << "\x1b[K";
        }
        m_err.flush();
    }
    void setMaximum(int) override {}
    void setPosition(int) override {}

private:
    QTextStream &m_err;
    bool m_enabled;
    bool m_perJob;
    QString m_label;
    QElapsedTimer m_timer;
};

// The questions of an export answered from the command's options.
class CliAnswers final : public ExportQuestions
{
public:
    CliAnswers(QTextStream &err, int existingAnswer) : m_err(err), m_answer(existingAnswer) {}

    int askSingleExistingFile(const QString &filePath) override
    {
        m_refused = filePath;
        return m_answer;
    }
    int askExistingFile(const QString &filePath) override
    {
        m_refused = filePath;
        return m_answer;
    }
    bool askContinueAfterFailure(const QString &reason) override
    {
        m_err << QStringLiteral("导出失败，原因：") << reason << '\n';
        m_err.flush();
        return true;
    }
    // The existing file that made the export stop (with --if-exists cancel).
    QString refusedFile() const { return m_refused; }

private:
    QTextStream &m_err;
    int m_answer;
    QString m_refused;
};

int formatIndexOf(const QString &format)
{
    if (format == QLatin1String("tb4"))
        return 0;
    if (format == QLatin1String("tb5"))
        return 1;
    if (format == QLatin1String("paipai"))
        return 2;
    if (format == QLatin1String("general"))
        return 3;
    return -1;
}

int usage(CliContext &context, const QString &command, const QString &problem)
{
    context.err << "ferrymark-cli: " << command << ": " << problem << '\n'
                << "Try 'ferrymark-cli --help'.\n";
    return CliUsage;
}

bool parseId(const QString &text, int &id)
{
    bool ok = false;
    id = text.toInt(&ok);
    return ok && id >= 0;
}

int reportCancelled(CliContext &context, const QString &file)
{
    context.err << "ferrymark-cli: " << QDir::toNativeSeparators(file)
                << " exists; nothing was written (see --if-exists)\n";
    return CliFailure;
}

} // namespace

int CliExport(CliContext &context)
{
    const QString command = QStringLiteral("export");
    SingleExportRequest request;
    QString file;
    int answer = ChoiceCancel;
    bool formatGiven = false;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--format") && hasValue) {
            const int format = formatIndexOf(args.takeFirst());
            if (format < 0)
                return usage(context, command, QStringLiteral("--format takes tb4, tb5, paipai or general"));
            request.format = ExportFormat(format);
            formatGiven = true;
        } else if (arg == QLatin1String("--category") && hasValue) {
            if (!parseId(args.takeFirst(), request.categoryId))
                return usage(context, command, QStringLiteral("--category takes a category id"));
        } else if (arg == QLatin1String("--checked")) {
            request.rowRange = CheckedRows;
        } else if (arg == QLatin1String("--no-pictures")) {
            request.pictures = false;
        } else if (arg == QLatin1String("--picture-folder") && hasValue) {
            const QString value = args.takeFirst();
            if (value == QLatin1String("same"))
                request.pictureFolder = PictureFolderSameName;
            else if (value == QLatin1String("images"))
                request.pictureFolder = PictureFolderImages;
            else
                return usage(context, command, QStringLiteral("--picture-folder takes same or images"));
        } else if (arg == QLatin1String("--desc-files")) {
            request.descriptionFiles = true;
        } else if (arg == QLatin1String("--if-exists") && hasValue) {
            const QString value = args.takeFirst();
            if (value == QLatin1String("overwrite"))
                answer = ChoiceOverwrite;
            else if (value == QLatin1String("merge"))
                answer = ChoiceMerge;
            else if (value == QLatin1String("cancel"))
                answer = ChoiceCancel;
            else
                return usage(context, command, QStringLiteral("--if-exists takes overwrite, merge or cancel"));
        } else if (!arg.startsWith(QLatin1Char('-')) && file.isEmpty()) {
            file = arg;
        } else {
            return usage(context, command, QStringLiteral("unexpected argument ") + arg);
        }
    }
    if (file.isEmpty())
        return usage(context, command, QStringLiteral("FILE is missing"));
    if (!formatGiven)
        return usage(context, command, QStringLiteral("--format is missing"));
    // The description-file option belongs to the general format only.
    if (request.format != FormatGeneral)
        request.descriptionFiles = false;
    request.filePath = QFileInfo(file).absoluteFilePath();

    Database dm;
    StoreFailure failure;
    if (!OpenStore(dm, failure)) {
        context.err << failure.text() << '\n';
        return CliFailure;
    }
    CliAnswers answers(context.err, answer);
    CliExportProgress rows(context.err, context.errIsTerminal);
    const ExportResult result = ExportSingleFile(dm, request, answers, rows);
    switch (result.outcome) {
    case ExportOutcome::Succeeded:
        context.out << QDir::toNativeSeparators(result.firstFile) << '\n';
        return CliSuccess;
    case ExportOutcome::Cancelled:
        return reportCancelled(context, answers.refusedFile());
    case ExportOutcome::Failed:
        context.err << QStringLiteral("导出失败，原因：") << result.message << '\n';
        return CliFailure;
    case ExportOutcome::Refused:
        context.err << result.message << '\n';
        return CliFailure;
    }
    return CliFailure;
}

int CliExportDir(CliContext &context)
{
    const QString command = QStringLiteral("export-dir");
    ExportJobQuery query;
    QList<int> categoryIds;
    QString folder;
    int formatIndex = -1;
    bool descriptionFiles = false;
    int answer = ChoiceCancel;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--format") && hasValue) {
            formatIndex = formatIndexOf(args.takeFirst());
            if (formatIndex < 0)
                return usage(context, command, QStringLiteral("--format takes tb4, tb5, paipai or general"));
        } else if (arg == QLatin1String("--category") && hasValue) {
            int id = 0;
            if (!parseId(args.takeFirst(), id))
                return usage(context, command, QStringLiteral("--category takes a category id"));
            categoryIds << id;
        } else if (arg == QLatin1String("--range") && hasValue) {
            const QString value = args.takeFirst();
            if (value == QLatin1String("all"))
                query.jobRange = JobRangeAll;
            else if (value == QLatin1String("main"))
                query.jobRange = JobRangeMain;
            else if (value == QLatin1String("sub"))
                query.jobRange = JobRangeSub;
            else
                return usage(context, command, QStringLiteral("--range takes all, main or sub"));
        } else if (arg == QLatin1String("--prefix") && hasValue) {
            query.prefix = args.takeFirst();
        } else if (arg == QLatin1String("--suffix") && hasValue) {
            query.suffix = args.takeFirst();
        } else if (arg == QLatin1String("--picture-mode") && hasValue) {
            const QString value = args.takeFirst();
            if (value == QLatin1String("same"))
                query.pictureMode = PictureFolderSameName;
            else if (value == QLatin1String("images"))
                query.pictureMode = PictureFolderImages;
            else if (value == QLatin1String("given"))
                query.pictureMode = PictureFolderGiven;
            else
                return usage(context, command, QStringLiteral("--picture-mode takes same, images or given"));
        } else if (arg == QLatin1String("--picture-dir") && hasValue) {
            query.givenFolder = QFileInfo(args.takeFirst()).absoluteFilePath();
        } else if (arg == QLatin1String("--no-pictures")) {
            query.pictures = false;
        } else if (arg == QLatin1String("--desc-files")) {
            descriptionFiles = true;
        } else if (arg == QLatin1String("--if-exists") && hasValue) {
            const QString value = args.takeFirst();
            if (value == QLatin1String("overwrite"))
                answer = ChoiceOverwriteAll;
            else if (value == QLatin1String("merge"))
                answer = ChoiceMergeAll;
            else if (value == QLatin1String("ignore"))
                answer = ChoiceIgnoreAll;
            else if (value == QLatin1String("cancel"))
                answer = ChoiceCancel;
            else
                return usage(context, command,
                             QStringLiteral("--if-exists takes overwrite, merge, ignore or cancel"));
        } else if (!arg.startsWith(QLatin1Char('-')) && folder.isEmpty()) {
            folder = arg;
        } else {
            return usage(context, command, QStringLiteral("unexpected argument ") + arg);
        }
    }
    if (folder.isEmpty())
        return usage(context, command, QStringLiteral("DIR is missing"));
    if (formatIndex < 0)
        return usage(context, command, QStringLiteral("--format is missing"));
    if (categoryIds.isEmpty())
        return usage(context, command, QStringLiteral("--category is missing"));
    if (query.pictureMode == PictureFolderGiven && query.givenFolder.isEmpty())
        return usage(context, command, QStringLiteral("--picture-mode given needs --picture-dir"));
    // Paipai files keep their pictures in the folder named like the file.
    if (formatIndex == FormatPaipai)
        query.pictureMode = PictureFolderSameName;
    if (formatIndex != 3)
        descriptionFiles = false;
    query.outputFolder = QFileInfo(folder).absoluteFilePath();

    Database dm;
    StoreFailure failure;
    if (!OpenStore(dm, failure)) {
        context.err << failure.text() << '\n';
        return CliFailure;
    }
    QString errorText;
    ExportResult result;
    {
        // The export category list, built as the window builds it: a category
        // under one listed already is left out, one above listed ones replaces them.
        CategoryTree tree;
        if (!LoadCategoryTree(dm, tree, errorText)) {
            context.err << errorText << '\n';
            return CliFailure;
        }
        for (const int id : categoryIds) {
            bool found = false;
            for (const Category &category : tree.categories) {
                if (id == 0 ? category.depth() != 0 : category.id != id)
                    continue;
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
        if (!QueryExportJobs(dm, query, errorText)) {
            context.err << errorText << '\n';
            return CliFailure;
        }
        CliAnswers answers(context.err, answer);
        CliExportProgress jobs(context.err, context.errIsTerminal, true);
        CliExportProgress rows(context.err, context.errIsTerminal);
        result = ExportJobList(dm, ExportFormat(formatIndex), descriptionFiles, answers, jobs, rows);
        if (result.outcome == ExportOutcome::Cancelled)
            return reportCancelled(context, answers.refusedFile());
    }
    if (result.outcome == ExportOutcome::Refused) {
        context.err << result.message << '\n';
        return CliFailure;
    }
    context.out << result.jobsWritten << " written, " << result.jobsSkipped << " skipped, "
                << result.jobsFailed << " failed\n";
    return result.jobsFailed == 0 ? CliSuccess : CliFailure;
}
