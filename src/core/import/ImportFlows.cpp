#include "core/import/ImportFlows.h"

#include "core/import/CsvReader.h"
#include "core/import/ImportJobs.h"
#include "core/store/Category.h"
#include "core/store/Conversion.h"
#include "core/store/Database.h"
#include "core/store/IdList.h"
#include "core/store/Listings.h"
#include "core/util/DataFolder.h"
#include "core/util/FileUtils.h"
#include "core/util/ProgressSink.h"

#include <QFileInfo>
#include <QSet>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct ImportJob
{
    QString filePath;
    bool pictures = false;
    QString pictureFolder;
    int categoryId = 0;
};

QList<ImportJob> readImportJobs(const Database &dm)
{
    QList<ImportJob> jobs;
    QSqlQuery q = dm.exec(QStringLiteral("Select 文件路径,导入图片,图片路径,cID from ImFile order by id"));
    while (q.next()) {
        ImportJob job;
        job.filePath = q.value(0).toString();
        job.pictures = q.value(1).toInt() != 0;
        job.pictureFolder = q.value(2).toString();
        job.categoryId = q.value(3).toInt();
        jobs << job;
    }
    return jobs;
}

// The last part of a folder path, trailing separators ignored.
QString lastPathPart(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return FileNamePart(folder);
}

void addIds(const QString &list, QList<int> &ids, QSet<int> &seen)
{
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int id = part.trimmed().toInt();
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
}

// The categories the post-import sequence covers when no target category is
// known: the jobs' categories with their subtrees. ancestors receives the
// categories above them, which must be visible for them to show.
QList<int> jobCategories(const Database &dm, QList<int> &ancestors)
{
    QList<int> ids;
    QSet<int> seen;
    QSqlQuery q = dm.exec(QStringLiteral("Select cID from ImFile group by cID order by min(id)"));
    QList<int> jobIds;
    while (q.next())
        jobIds << q.value(0).toInt();
    for (const int id : jobIds)
        addIds(GetSubtreeIDs(dm, id), ids, seen);
    QSet<int> above;
    for (const int id : jobIds) {
        int current = id;
        for (int guard = 0; guard < 1000; ++guard) {
            const QVariant parent = dm.scalar(QStringLiteral("Select pID from Category where cID=?"), {current});
            const int parentId = parent.toInt();
            if (!parent.isValid() || parentId <= 0 || seen.contains(parentId) || above.contains(parentId))
                break;
            above.insert(parentId);
            ancestors << parentId;
            current = parentId;
        }
    }
    return ids;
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

bool ImportSingleFile(const Database &dm, const SingleFileImport &request, int &dataKind,
                      int &targetCategoryId, ProgressSink &progress, QString &errorText, int *rowsPosted)
{
    errorText.clear();
    if (rowsPosted)
        *rowsPosted = 0;
    const QString file = request.filePath.trimmed();
    const QString fileName = StripFileExt(FileNamePart(file));
    try {
        if (request.newCategory) {
            targetCategoryId = InsertCategory(dm, fileName, file, 0, ViewGeneral, false);
        } else {
            targetCategoryId = request.existingCategoryId;
            UpdateCategory(dm, targetCategoryId,
                           request.renameCategory ? fileName : request.existingCategoryName, file,
                           ViewGeneral);
        }
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    const QString pictureStore = request.importPictures ? PictureStoreFolder() : DataFolder::pictureStorePath();
    return ImportCsvFile(dm, file, targetCategoryId, errorText, pictureStore, request.pictureFolder.trimmed(),
                         request.importPictures, progress, dataKind, rowsPosted);
}

bool QueryImportFolder(const Database &dm, const ImportFolderQuery &query, int &targetCategoryId,
                       QString &errorText)
{
    errorText.clear();
    if (!query.newCategory && query.existingCategoryId <= 0) {
        errorText = ChooseExistingCategoryText();
        return false;
    }
    const QString folder = query.folder.trimmed();
    QString name = lastPathPart(folder);
    try {
        if (query.newCategory) {
            targetCategoryId = InsertCategory(dm, name, folder, 0, ViewGeneral, false);
        } else {
            targetCategoryId = query.existingCategoryId;
            if (!query.renameCategory)
                name = query.existingCategoryName;
            UpdateCategory(dm, targetCategoryId, name, folder, ViewGeneral);
        }
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    if (!ClearImportJobs(dm, errorText))
        return false;
    return ScanImportFolder(dm, folder, name, query.prefix.trimmed(), errorText,
                            query.givenPictureFolder.trimmed(), query.pictureMode, query.importPictures, 0,
                            query.jobRange, targetCategoryId, QStringLiteral(".csv"), query.suffix.trimmed());
}

bool CheckImportJobsNotEmpty(const Database &dm)
{
    return dm.scalar(QStringLiteral("Select count(*) from ImFile")).toInt() > 0;
}

bool ImportJobList(const Database &dm, int &dataKind, ProgressSink &jobs, ProgressSink &rows,
                   QString &errorText, int *rowsPosted)
{
    errorText.clear();
    if (rowsPosted)
        *rowsPosted = 0;
    QList<ImportJob> list;
    try {
        list = readImportJobs(dm);
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
    const int count = int(list.size());
    jobs.setMaximum(count);
    jobs.setPosition(0);
    const QString pictureStore = PictureStoreFolder();
    QString pictureFolder;
    for (int i = 0; i < count; ++i) {
        const ImportJob &job = list[i];
        if (job.pictures)
            pictureFolder = job.pictureFolder.trimmed();
        int posted = 0;
        const bool ok = ImportCsvFile(dm, job.filePath, job.categoryId, errorText, pictureStore, pictureFolder,
                                      job.pictures, rows, dataKind, &posted);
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

bool RunPostImport(const Database &dm, int targetCategoryId, int &dataKind, QString &errorText)
{
    errorText.clear();
    try {
        QString list;
        QString visible;
        if (targetCategoryId > 0) {
            list = GetSubtreeIDs(dm, targetCategoryId);
            visible = list;
        } else {
            QList<int> ancestors;
            const QList<int> ids = jobCategories(dm, ancestors);
            list = JoinIds(ids);
            visible = JoinIds(ids + ancestors);
        }
        if (list.isEmpty())
            return true;
        ShowCategories(dm, visible);
        if (dataKind == KindTaobao5) {
            if (!ConvertTaobao5To4(dm, list, errorText))
                return false;
            dataKind = KindTaobao4;
        }
        return ConvertToGeneral(dm, dataKind, list, errorText);
    } catch (const StoreError &e) {
        errorText = e.text();
        return false;
    }
}
