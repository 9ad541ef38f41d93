#include "core/import/ImportFlows.h"

#include "core/import/CsvImport.h"
#include "core/import/FolderScan.h"
#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/ImportRun.h"
#include "core/store/JobList.h"
#include "core/store/Listings.h"
#include "core/store/RunScratch.h"
#include "core/store/StoreNotices.h"
#include "core/store/StoreRecovery.h"
#include "core/store/StoreRunLock.h"
#include "core/store/StoreTransaction.h"
#include "core/util/DataFolder.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/ProgressSink.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace {

// The last part of a folder path, trailing separators ignored.
QString lastPathPart(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return FileNamePart(folder);
}

// The hidden categories on the way from categoryId up to the top: they must
// be shown for it to show in the tree.
bool hiddenAncestors(const Database &db, int categoryId, QList<int> &ancestors, QString &errorText)
{
    ancestors.clear();
    int current = categoryId;
    for (int guard = 0; guard < 1000; ++guard) {
        int parentId = -1;
        if (!ParentCategoryId(db, current, parentId, errorText))
            return false;
        if (parentId <= 0 || ancestors.contains(parentId))
            break;
        ancestors << parentId;
        current = parentId;
    }
    return true;
}

// The steps after the rows of one file are in, inside its transaction: the
// categories are shown (hidden ones among them count as created by the
// import), 5.x staging rows move into the 4.x table (KindTaobao5 becomes
// KindTaobao4), description paths become relative to the data folder, and
// the general rows of the categories are rebuilt.
bool finishImportedFile(const Database &db, const QList<int> &categories, const QList<int> &visible,
                        DataKind &dataKind, QList<int> &created, QString &errorText)
{
    created.clear();
    if (categories.isEmpty())
        return true;
    if (!HiddenCategoryIds(db, visible, created, errorText) || !ShowCategories(db, visible, errorText))
        return false;
    if (dataKind == KindTaobao5) {
        if (!ConvertTaobao5To4(db, categories, errorText))
            return false;
        dataKind = KindTaobao4;
    }
    if (!MakeDescriptionPathsRelative(db, errorText) || !ConvertToGeneral(db, dataKind, categories, errorText))
        return false;
    // Heard by the other programs on a server store once the file commits.
    AnnounceChangedCategories(db, visible);
    return true;
}

} // namespace

QString ImportSucceededText()
{
    return QCoreApplication::translate("ImportFlows", "导入成功！");
}

QString NoImportJobsText()
{
    return QCoreApplication::translate("ImportFlows", "当前没有CSV文件可导入，请先按上面的步骤操作，点击“查询导入文件”之后，表格里面有记录才可以导入！");
}

QString ChooseExistingCategoryText()
{
    return QCoreApplication::translate("ImportFlows", "请先选择已有的分类...");
}

QString ImportFailedMessage(const QString &reason)
{
    return QCoreApplication::translate("ImportFlows", "导入失败，原因：%1\r\n\r\n\r\n请重试该功能，如果仍然出现该问题，请联系我们协助解决！")
        .arg(reason);
}

QString ImportJobLabel(int position, int maximum, const QString &filePath)
{
    return QCoreApplication::translate("ImportFlows", "正在导入文件(当前/总数：%1/%2):%3")
        .arg(QString::number(position), QString::number(maximum), filePath);
}

QString ProposedPictureFolder(const QString &filePath)
{
    const QString folder = StripFileExt(filePath);
    if (QFileInfo(folder).isDir())
        return folder;
    return FolderPart(folder) + QStringLiteral("images");
}

QString CheckSingleFileInputs(const SingleFileImport &request, ImportInput *input)
{
    ImportInput focus = ImportInput::None;
    QString text;
    const QString file = request.filePath.trimmed();
    if (!request.newCategory && request.existingCategoryId <= 0) {
        focus = ImportInput::ExistingCategory;
        text = ChooseExistingCategoryText();
    } else if (!QFileInfo(file).isFile()) {
        focus = ImportInput::File;
        text = QCoreApplication::translate("ImportFlows", "当前导入文件不存在，无法导入，请选择CSV数据文件再导入！");
    } else if (FileExtOf(file) != QLatin1String(".csv")) {
        focus = ImportInput::File;
        text = QCoreApplication::translate("ImportFlows", "当前导入不是CSV文件，无法导入，请选择CSV数据文件再导入！");
    } else if (request.importPictures && !QFileInfo(request.pictureFolder.trimmed()).isDir()) {
        focus = ImportInput::PictureFolder;
        text = QCoreApplication::translate("ImportFlows", "当前导入图片目录不存在，请先选择正确的图片目录再导入数据！");
    }
    if (input)
        *input = focus;
    return text;
}

bool ImportSingleFile(const Database &db, const SingleFileImport &request, DataKind &dataKind,
                      int &targetCategoryId, ProgressSink &progress, QString &errorText, int *rowsPosted,
                      ImportReport *report)
{
    errorText.clear();
    if (rowsPosted)
        *rowsPosted = 0;
    const StoreRunLock lock(db);
    ImportRun run(db);
    if (!PrepareRunScratch(db, errorText) || !run.start(errorText) || !run.beginStep(errorText)
        || !ClearTaobao5Staging(db, errorText)) {
        run.finish();
        return false;
    }
    const int categoryBefore = targetCategoryId;
    const DataKind kindBefore = dataKind;
    const QString file = request.filePath.trimmed();
    const QString fileName = StripFileExt(FileNamePart(file));
    bool ok = false;
    if (request.newCategory) {
        ok = InsertCategory(db, fileName, file, 0, ViewGeneral, false, targetCategoryId, errorText);
    } else {
        targetCategoryId = request.existingCategoryId;
        ok = UpdateCategory(db, targetCategoryId, request.renameCategory ? fileName : request.existingCategoryName,
                            file, ViewGeneral, errorText)
            && run.holdsExistingCategory(errorText);
    }
    const QString pictureStore = request.importPictures && db.engine() == DatabaseEngine::SQLite
        ? PictureStoreFolder()
        : DataFolder::pictureStorePath();
    ok = ok
        && ImportCsvFile(db, file, targetCategoryId, errorText, pictureStore, request.pictureFolder.trimmed(),
                         request.importPictures, progress, dataKind, rowsPosted, report);
    QList<int> categories;
    QList<int> created;
    ok = ok && GetSubtreeIds(db, targetCategoryId, categories, errorText)
        && finishImportedFile(db, categories, categories, dataKind, created, errorText)
        && run.commitStep(created, categories, dataKind, errorText);
    if (!ok) {
        // Nothing of the file stays: no category, row or description file.
        run.rollbackStep();
        if (request.newCategory)
            targetCategoryId = categoryBefore;
        dataKind = kindBefore;
        if (rowsPosted)
            *rowsPosted = 0;
    }
    run.finish();
    return ok;
}

bool QueryImportFolder(const Database &db, const ImportFolderQuery &query, int &targetCategoryId,
                       QString &errorText)
{
    errorText.clear();
    if (!query.newCategory && query.existingCategoryId <= 0) {
        errorText = ChooseExistingCategoryText();
        return false;
    }
    const StoreRunLock lock(db);
    // The job list and its hidden categories belong to this run: what an
    // earlier query of this program left goes first, and the run's journal
    // lets a later start-up remove them when the run never ends.
    ImportRun run(db);
    if (!PrepareRunScratch(db, errorText) || !run.start(errorText)
        || !HoldPendingImportRoot(db, 0, errorText) || !RemoveUnfinishedImportCategories(db, errorText))
        return false;
    // On a server the new categories reach other clients only once this
    // session holds their root: their clean-up leaves them alone then.
    std::optional<StoreTransaction> serverTransaction;
    if (db.engine() != DatabaseEngine::SQLite)
        serverTransaction.emplace(db);
    const QString folder = query.folder.trimmed();
    QString name = lastPathPart(folder);
    if (query.newCategory) {
        if (!InsertCategory(db, name, folder, 0, ViewGeneral, false, targetCategoryId, errorText))
            return false;
    } else {
        targetCategoryId = query.existingCategoryId;
        if (!query.renameCategory)
            name = query.existingCategoryName;
        if (!UpdateCategory(db, targetCategoryId, name, folder, ViewGeneral, errorText))
            return false;
    }
    if (!HoldPendingImportRoot(db, targetCategoryId, errorText) || !ClearImportJobs(db, errorText))
        return false;
    FolderScanRequest scan;
    scan.prefix = query.prefix.trimmed();
    scan.suffix = query.suffix.trimmed();
    scan.jobRange = query.jobRange;
    scan.importPictures = query.importPictures;
    scan.pictureMode = query.pictureMode;
    scan.givenPictureFolder = query.givenPictureFolder.trimmed();
    const bool scanned = ScanImportFolder(db, scan, folder, name, targetCategoryId, 0, errorText);
    // What a failed walk made before its failure stays, as on SQLite (unless
    // the failure was the server's, which ends the whole transaction).
    QString commitError;
    if (serverTransaction && !RunStoreCall(commitError, [&] { serverTransaction->commit(); })) {
        if (scanned)
            errorText = commitError;
        return false;
    }
    return scanned;
}

bool CheckImportJobsNotEmpty(const Database &db, bool &notEmpty, QString &errorText)
{
    int count = 0;
    const bool ok = CountImportJobs(db, count, errorText);
    notEmpty = count > 0;
    return ok;
}

bool ImportJobList(const Database &db, DataKind &dataKind, ProgressSink &jobs, ProgressSink &rows,
                   QString &errorText, int *rowsPosted, ImportReport *report)
{
    errorText.clear();
    if (rowsPosted)
        *rowsPosted = 0;
    QList<TransferJob> list;
    if (!PrepareRunScratch(db, errorText) || !ReadImportJobs(db, list, errorText))
        return false;
    return ImportJobList(db, list, dataKind, jobs, rows, errorText, rowsPosted, report);
}

bool ImportJobList(const Database &db, const QList<TransferJob> &list, DataKind &dataKind, ProgressSink &jobs,
                   ProgressSink &rows, QString &errorText, int *rowsPosted, ImportReport *report)
{
    errorText.clear();
    if (rowsPosted)
        *rowsPosted = 0;
    const StoreRunLock lock(db);
    ImportRun run(db);
    if (!PrepareRunScratch(db, errorText) || !run.start(errorText)) {
        run.finish();
        return false;
    }
    const int count = int(list.size());
    jobs.setMaximum(count);
    jobs.setPosition(0);
    const QString pictureStore =
        db.engine() == DatabaseEngine::SQLite ? PictureStoreFolder() : DataFolder::pictureStorePath();
    QString pictureFolder;
    for (int i = 0; i < count; ++i) {
        const TransferJob &job = list[i];
        if (job.pictures)
            pictureFolder = job.pictureFolder.trimmed();
        // Each file is one step: its rows, its categories shown and its
        // general rows commit together, or nothing of it stays.
        const DataKind kindBefore = dataKind;
        int posted = 0;
        QList<int> ancestors;
        QList<int> created;
        bool ok = run.beginStep(errorText) && ClearTaobao5Staging(db, errorText)
            && ImportCsvFile(db, job.filePath, job.categoryId, errorText, pictureStore, pictureFolder,
                             job.pictures, rows, dataKind, &posted, report)
            && hiddenAncestors(db, job.categoryId, ancestors, errorText)
            && finishImportedFile(db, {job.categoryId}, QList<int>{job.categoryId} + ancestors, dataKind, created,
                                  errorText)
            && run.commitStep(created, {job.categoryId}, dataKind, errorText);
        if (!ok) {
            run.rollbackStep();
            dataKind = kindBefore;
            run.finish();
            return false;
        }
        if (rowsPosted)
            *rowsPosted += posted;
        jobs.setPosition(i + 1);
        jobs.setLabelText(ImportJobLabel(i + 1, count, job.filePath));
        jobs.processEvents();
        if (jobs.isCancelled() || rows.isCancelled()) { // 取消 or Ctrl+C: stop after this file
            errorText = QCoreApplication::translate("ImportFlows", "导入已取消。");
            return false;
        }
    }
    run.finish();
    return true;
}
