#include "cli/Commands.h"

#include "core/import/ImportFlows.h"
#include "core/store/Category.h"
#include "core/store/Database.h"
#include "core/store/JobList.h"
#include "core/store/Listings.h"
#include "core/store/Schema.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/ProgressSink.h"
#include "core/util/StartupErrors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// The current file's row counter on stderr when it is a terminal, redrawn in
// place a few times a second.
class CliRowProgress final : public ProgressSink
{
public:
    CliRowProgress(QTextStream &err, bool enabled) : m_err(err), m_enabled(enabled) {}
    ~CliRowProgress() override { endLine(); }

    void setLabelText(const QString &text) override
    {
        if (!m_enabled)
            return;
        m_pending = text;
        if (m_shown.isValid() && m_shown.elapsed() < 200)
            return;
        draw();
    }
    void setMaximum(int) override {}
    void setPosition(int) override {}

    // Ends the redrawn line, showing the last counter.
    void endLine()
    {
        if (!m_enabled || m_pending.isEmpty())
            return;
        draw();
        m_err << '\n';
        m_err.flush();
        forget();
    }
    // The next file starts: its counter takes the line over.
    void forget()
    {
        m_pending.clear();
        m_shown.invalidate();
    }

private:
    void draw()
    {
        m_shown.start();
        m_err << '\r' << m_pending << "\x1b[K";
        m_err.flush();
    }

    QTextStream &m_err;
    bool m_enabled;
    QString m_pending;
    QElapsedTimer m_shown;
};

// Each finished job of a folder import as a line of its own, over the row
// counter of the file it finished.
class CliJobProgress final : public ProgressSink
{
public:
    CliJobProgress(QTextStream &err, bool enabled, CliRowProgress &rows)
        : m_err(err), m_enabled(enabled), m_rows(rows)
    {
    }
    void setLabelText(const QString &text) override
    {
        if (!m_enabled)
            return;
        m_rows.forget();
        m_err << '\r' << text << "\x1b[K\n";
        m_err.flush();
    }
    void setMaximum(int) override {}
    void setPosition(int) override {}

private:
    QTextStream &m_err;
    bool m_enabled;
    CliRowProgress &m_rows;
};

QString forTerminal(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

int usage(CliContext &context, const QString &command, const QString &problem)
{
    context.err << "ferrymark-cli: " << command << ": " << problem << '\n'
                << "Try 'ferrymark-cli --help'.\n";
    return CliUsage;
}

int fail(CliContext &context, const QString &text)
{
    context.err << forTerminal(text) << '\n';
    return CliFailure;
}

// The window's failure box: heading, reason, advice and the maker's lines.
int failImport(CliContext &context, const QString &reason)
{
    return fail(context, ImportFailedMessage(reason) + MakerContactLines());
}

bool parseKind(const QString &text, DataKind &kind)
{
    if (text == QLatin1String("taobao"))
        kind = KindTaobao4;
    else if (text == QLatin1String("paipai"))
        kind = KindPaipai;
    else
        return false;
    return true;
}

bool parseId(const QString &text, int &id)
{
    bool ok = false;
    id = text.toInt(&ok);
    return ok && id > 0;
}

// The name of an existing category, or false when there is none with that id.
bool categoryName(const Database &dm, int id, QString &name)
{
    bool found = false;
    QString errorText;
    return FindCategoryName(dm, id, name, found, errorText) && found;
}

QString noSuchCategory(int id)
{
    return QStringLiteral("没有编号为 ") + QString::number(id) + QStringLiteral(" 的分类。") + QLatin1Char('\n')
        + ChooseExistingCategoryText();
}

// Opens the store, runs the post-import sequence and reports the result.
int finishImport(CliContext &context, const Database &dm, int categoryId, DataKind &dataKind, int files, int rows)
{
    QString errorText;
    if (!RunPostImport(dm, categoryId, dataKind, errorText))
        return failImport(context, errorText);
    QString name;
    categoryName(dm, categoryId, name);
    context.out << ImportSucceededText() << '\n'
                << QStringLiteral("分类 ") << categoryId << QStringLiteral("：") << name << QStringLiteral("，")
                << files << QStringLiteral(" 个文件，") << rows << QStringLiteral(" 条记录") << '\n';
    return CliSuccess;
}

} // namespace

int CliImport(CliContext &context)
{
    const QString command = QStringLiteral("import");
    QString file;
    DataKind kind = KindYoua; // none given
    int into = 0;
    bool rename = false;
    bool noPictures = false;
    QString pictures;
    bool picturesGiven = false;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--kind") && hasValue) {
            if (!parseKind(args.takeFirst(), kind))
                return usage(context, command, QStringLiteral("--kind takes taobao or paipai"));
        } else if (arg == QLatin1String("--into") && hasValue) {
            if (!parseId(args.takeFirst(), into))
                return usage(context, command, QStringLiteral("--into takes a category id"));
        } else if (arg == QLatin1String("--rename")) {
            rename = true;
        } else if (arg == QLatin1String("--pictures") && hasValue) {
            pictures = args.takeFirst();
            picturesGiven = true;
        } else if (arg == QLatin1String("--no-pictures")) {
            noPictures = true;
        } else if (arg.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return usage(context, command, QStringLiteral("unexpected argument ") + arg);
        } else {
            file = arg;
        }
    }
    if (file.isEmpty())
        return usage(context, command, QStringLiteral("no FILE given"));
    if (kind == KindYoua)
        return usage(context, command, QStringLiteral("--kind is required"));
    if (rename && into == 0)
        return usage(context, command, QStringLiteral("--rename needs --into"));
    if (picturesGiven && noPictures)
        return usage(context, command, QStringLiteral("--pictures and --no-pictures exclude each other"));

    Database dm;
    StoreFailure failure;
    if (!OpenStore(dm, failure))
        return fail(context, failure.text());
    QString errorText;

    SingleFileImport request;
    // Categories and jobs keep the path: make it independent of the working folder.
    request.filePath = QFileInfo(file.trimmed()).absoluteFilePath();
    request.newCategory = into == 0;
    request.existingCategoryId = into;
    request.renameCategory = rename;
    if (into > 0 && !categoryName(dm, into, request.existingCategoryName))
        return fail(context, noSuchCategory(into));
    if (noPictures) {
        request.importPictures = false;
    } else if (picturesGiven) {
        request.pictureFolder = QFileInfo(pictures.trimmed()).absoluteFilePath();
    } else {
        request.pictureFolder = ProposedPictureFolder(request.filePath);
        request.importPictures = QFileInfo(request.pictureFolder).isDir();
    }
    const QString refusal = CheckSingleFileInputs(request);
    if (!refusal.isEmpty())
        return fail(context, refusal);
    if (!noPictures && !request.importPictures)
        context.err << QStringLiteral("提示：图片目录不存在，本次不导入图片：")
                    << QDir::toNativeSeparators(request.pictureFolder) << '\n';

    DataKind dataKind = kind;
    int categoryId = 0;
    int rows = 0;
    {
        CliRowProgress progress(context.err, context.errIsTerminal);
        if (!ImportSingleFile(dm, request, dataKind, categoryId, progress, errorText, &rows)) {
            progress.endLine();
            return failImport(context, errorText);
        }
    }
    return finishImport(context, dm, categoryId, dataKind, 1, rows);
}

int CliImportDir(CliContext &context)
{
    const QString command = QStringLiteral("import-dir");
    ImportFolderQuery query;
    DataKind kind = KindYoua; // none given
    bool rename = false;
    bool modeGiven = false;
    bool pictureDirGiven = false;
    QStringList args = context.args;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        const bool hasValue = !args.isEmpty();
        if (arg == QLatin1String("--kind") && hasValue) {
            if (!parseKind(args.takeFirst(), kind))
                return usage(context, command, QStringLiteral("--kind takes taobao or paipai"));
        } else if (arg == QLatin1String("--into") && hasValue) {
            if (!parseId(args.takeFirst(), query.existingCategoryId))
                return usage(context, command, QStringLiteral("--into takes a category id"));
            query.newCategory = false;
        } else if (arg == QLatin1String("--rename")) {
            rename = true;
        } else if (arg == QLatin1String("--range") && hasValue) {
            const QString range = args.takeFirst();
            if (range == QLatin1String("all"))
                query.jobRange = JobRangeAll;
            else if (range == QLatin1String("main"))
                query.jobRange = JobRangeMain;
            else if (range == QLatin1String("sub"))
                query.jobRange = JobRangeSub;
            else
                return usage(context, command, QStringLiteral("--range takes all, main or sub"));
        } else if (arg == QLatin1String("--prefix") && hasValue) {
            query.prefix = args.takeFirst();
        } else if (arg == QLatin1String("--suffix") && hasValue) {
            query.suffix = args.takeFirst();
        } else if (arg == QLatin1String("--picture-mode") && hasValue) {
            const QString mode = args.takeFirst();
            if (mode == QLatin1String("same"))
                query.pictureMode = PictureFolderSameName;
            else if (mode == QLatin1String("images"))
                query.pictureMode = PictureFolderImages;
            else if (mode == QLatin1String("given"))
                query.pictureMode = PictureFolderGiven;
            else
                return usage(context, command, QStringLiteral("--picture-mode takes same, images or given"));
            modeGiven = true;
        } else if (arg == QLatin1String("--picture-dir") && hasValue) {
            query.givenPictureFolder = args.takeFirst();
            pictureDirGiven = true;
        } else if (arg == QLatin1String("--no-pictures")) {
            query.importPictures = false;
        } else if (arg.startsWith(QLatin1String("--")) || !query.folder.isEmpty()) {
            return usage(context, command, QStringLiteral("unexpected argument ") + arg);
        } else {
            query.folder = arg;
        }
    }
    if (query.folder.isEmpty())
        return usage(context, command, QStringLiteral("no DIR given"));
    if (kind == KindYoua)
        return usage(context, command, QStringLiteral("--kind is required"));
    if (rename && query.newCategory)
        return usage(context, command, QStringLiteral("--rename needs --into"));
    if (pictureDirGiven && !modeGiven)
        query.pictureMode = PictureFolderGiven;
    if (query.pictureMode == PictureFolderGiven && !pictureDirGiven)
        return usage(context, command, QStringLiteral("--picture-mode given needs --picture-dir"));
    if (query.pictureMode != PictureFolderGiven && pictureDirGiven)
        return usage(context, command, QStringLiteral("--picture-dir goes with --picture-mode given"));
    query.renameCategory = rename;
    query.folder = QFileInfo(query.folder.trimmed()).absoluteFilePath();
    if (pictureDirGiven)
        query.givenPictureFolder = QFileInfo(query.givenPictureFolder.trimmed()).absoluteFilePath();
    if (!QFileInfo(query.folder).isDir())
        return fail(context, QStringLiteral("导入目录不存在：") + QDir::toNativeSeparators(query.folder));

    Database dm;
    StoreFailure failure;
    if (!OpenStore(dm, failure))
        return fail(context, failure.text());
    QString errorText;
    if (!query.newCategory && !categoryName(dm, query.existingCategoryId, query.existingCategoryName))
        return fail(context, noSuchCategory(query.existingCategoryId));

    int categoryId = 0;
    if (!QueryImportFolder(dm, query, categoryId, errorText))
        return fail(context, QStringLiteral("查询导入文件失败，原因：") + errorText);
    int files = 0;
    if (!CountImportJobs(dm, files, errorText))
        return fail(context, errorText);
    if (files == 0)
        return fail(context, NoImportJobsText());

    DataKind dataKind = kind;
    int rows = 0;
    {
        CliRowProgress fileRows(context.err, context.errIsTerminal);
        CliJobProgress jobs(context.err, context.errIsTerminal, fileRows);
        if (!ImportJobList(dm, dataKind, jobs, fileRows, errorText, &rows)) {
            fileRows.endLine();
            return failImport(context, errorText);
        }
    }
    return finishImport(context, dm, categoryId, dataKind, files, rows);
}
