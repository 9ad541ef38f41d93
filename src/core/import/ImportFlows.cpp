#include "core/import/ImportFlows.h"

#include "core/import/CsvImport.h"
#include "core/import/FolderScan.h"
#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/JobList.h"
#include "core/store/Listings.h"
#include "core/util/DataFolder.h"
#include "core/util/Paths.h"
#include "core/util/Pictures.h"
#include "core/util/ProgressSink.h"

#include <QFileInfo>
#include <QSet>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The last part of a folder path, trailing separators ignored.
QString lastPathPart(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return FileNamePart(folder);
}

void addIds(const QList<int> &list, QList<int> &ids, QSet<int> &seen)
{
    for (const int id : list) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
}

// The categories the post-import sequence covers when no target category is
// known: the jobs' categories with their subtrees. ancestors receives the
// categories above them, which must be visible for them to show.
bool jobCategories(const Database &db, QList<int> &ids, QList<int> &ancestors, QString &errorText)
{
    QSet<int> seen;
    QList<int> jobIds;
    if (!ImportJobCategoryIds(db, jobIds, errorText))
        return false;
    for (const int id : jobIds) {
        QList<int> subtree;
        if (!GetSubtreeIds(db, id, subtree, errorText))
            return false;
        addIds(subtree, ids, seen);
    }
    QSet<int> above;
    for (const int id : jobIds) {
        int current = id;
        for (int guard = 0; guard < 1000; ++guard) {
            int parentId = -1;
            if (!ParentCategoryId(db, current, parentId, errorText))
                return false;
            if (parentId <= 0 || seen.contains(parentId) || above.contains(parentId))
                break;
            above.insert(parentId);
            ancestors << parentId;
            current = parentId;
        }
    }
    return true;
}

} // namespace

QString ImportSucceededText()
{
    return QStringLiteral("导入成功！");
}

QString NoImportJobsText()
{
    return QStringLiteral("当前没有CSV文件可导入，请先按上面的步骤操作，点击“查询导入文件”之后，表格里面有记录才可以导入！");
}

QString ChooseExistingCategoryText()
{
    return QStringLiteral("请先选择已有的分类...");
}

QString ImportFailedMessage(const QString &reason)
{
    return QStringLiteral("导入失败，原因：") + reason + kCrLf + kCrLf + kCrLf
        + QStringLiteral("请重试该功能，如果仍然出现该问题，请联系我们协助解决！");
}

QString ImportJobLabel(int position, int maximum, const QString &filePath)
{
    return QStringLiteral("正在导入文件(当前/总数：") + QString::number(position) + QLatin1Char('/')
        + QString::number(maximum) + QStringLiteral("):") + filePath;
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
        text = QStringLiteral("当前导入文件不存在，无法导入，请选择CSV数据文件再导入！");
    } else if (FileExtOf(file) != QLatin1String(".csv")) {
        focus = ImportInput::File;
        text = QStringLiteral("当前导入不是CSV文件，无法导入，请选择CSV数据文件再导入！");
    } else if (request.importPictures && !QFileInfo(request.pictureFolder.trimmed()).isDir()) {
        focus = ImportInput::PictureFolder;
        text = QStringLiteral("当前导入图片目录不存在，请先选择正确的图片目录再导入数据！");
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
    const QString file = request.filePath.trimmed();
    const QString fileName = StripFileExt(FileNamePart(file));
    if (request.newCategory) {
        if (!InsertCategory(db, fileName, file, 0, ViewGeneral, false, targetCategoryId, errorText))
            return false;
    } else {
        targetCategoryId = request.existingCategoryId;
        if (!UpdateCategory(db, targetCategoryId, request.renameCategory ? fileName : request.existingCategoryName,
                            file, ViewGeneral, errorText))
            return false;
    }
    const QString pictureStore = request.importPictures ? PictureStoreFolder() : DataFolder::pictureStorePath();
    return ImportCsvFile(db, file, targetCategoryId, errorText, pictureStore, request.pictureFolder.trimmed(),
                         request.importPictures, progress, dataKind, rowsPosted, report);
}

bool QueryImportFolder(const Database &db, const ImportFolderQuery &query, int &targetCategoryId,
                       QString &errorText)
{
    errorText.clear();
    if (!query.newCategory && query.existingCategoryId <= 0) {
        errorText = ChooseExistingCategoryText();
        return false;
    }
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
    if (!ClearImportJobs(db, errorText))
        return false;
    FolderScanRequest scan;
    scan.prefix = query.prefix.trimmed();
    scan.suffix = query.suffix.trimmed();
    scan.jobRange = query.jobRange;
    scan.importPictures = query.importPictures;
    scan.pictureMode = query.pictureMode;
    scan.givenPictureFolder = query.givenPictureFolder.trimmed();
    return ScanImportFolder(db, scan, folder, name, targetCategoryId, 0, errorText);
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
    if (rowsPosted)
        *rowsPosted = 0;
    QList<TransferJob> list;
    if (!ReadImportJobs(db, list, errorText))
        return false;
    const int count = int(list.size());
    jobs.setMaximum(count);
    jobs.setPosition(0);
    const QString pictureStore = PictureStoreFolder();
    QString pictureFolder;
    for (int i = 0; i < count; ++i) {
        const TransferJob &job = list[i];
        if (job.pictures)
            pictureFolder = job.pictureFolder.trimmed();
        int posted = 0;
        const bool ok = ImportCsvFile(db, job.filePath, job.categoryId, errorText, pictureStore, pictureFolder,
                                      job.pictures, rows, dataKind, &posted, report);
        if (rowsPosted)
            *rowsPosted += posted;
        if (!ok)
            return false;
        jobs.setPosition(i + 1);
        jobs.setLabelText(ImportJobLabel(i + 1, count, job.filePath));
        jobs.processEvents();
    }
    return true;
}

bool RunPostImport(const Database &db, int targetCategoryId, DataKind &dataKind, QString &errorText)
{
    errorText.clear();
    QList<int> list;
    QList<int> visible;
    if (targetCategoryId > 0) {
        if (!GetSubtreeIds(db, targetCategoryId, list, errorText))
            return false;
        visible = list;
    } else {
        QList<int> ancestors;
        if (!jobCategories(db, list, ancestors, errorText))
            return false;
        visible = list + ancestors;
    }
    if (list.isEmpty())
        return true;
    if (!ShowCategories(db, visible, errorText))
        return false;
    if (dataKind == KindTaobao5) {
        if (!ConvertTaobao5To4(db, list, errorText))
            return false;
        dataKind = KindTaobao4;
    }
    return ConvertToGeneral(db, dataKind, list, errorText);
}
