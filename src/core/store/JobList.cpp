/*
 * Keeps the import and export jobs as rows of two tables of the same shape, which differ in their
 * name and in the name of the pictures column. The public functions pass these names to the shared
 * insertJob and readJobs or run a short statement themselves. Database calls run inside
 * RunStoreCall, which gives the result and fills errorText.
 */
#include "core/store/JobList.h"

#include "core/store/Database.h"

#include <QSqlQuery>

namespace {

// Table and column names cannot be bound as values, so they are spliced into the text; callers
// pass literals. The job's own values go through placeholders.
void insertJob(const Database &db, const QString &table, const QString &picturesColumn, const TransferJob &job)
{
    db.exec(QStringLiteral("Insert Into ") + table + QStringLiteral("(文件路径,图片路径,") + picturesColumn
                + QStringLiteral(",分类,上层分类,cID) Values(?,?,?,?,?,?)"),
            {job.filePath, job.pictureFolder, job.pictures ? -1 : 0, job.categoryName, job.parentName,
             job.categoryId});
}

// Appends to jobs without clearing it, so the callers empty the list first. categoryName and
// parentName stay empty in the jobs read.
void readJobs(const Database &db, const QString &table, const QString &picturesColumn, QList<TransferJob> &jobs)
{
    QSqlQuery q = db.exec(QStringLiteral("Select 文件路径,") + picturesColumn + QStringLiteral(",图片路径,cID from ")
                          + table + QStringLiteral(" order by id"));
    while (q.next()) {
        TransferJob job;
        job.filePath = q.value(0).toString();
        // Insert stores true as -1; the test against 0 accepts that and any other nonzero value.
        job.pictures = q.value(1).toInt() != 0;
        job.pictureFolder = q.value(2).toString();
        job.categoryId = q.value(3).toInt();
        jobs << job;
    }
}

} // namespace

bool AddImportJob(const Database &db, const TransferJob &job, QString &errorText)
{
    return RunStoreCall(errorText, [&] { insertJob(db, QStringLiteral("ImFile"), QStringLiteral("导入图片"), job); });
}

bool AddExportJob(const Database &db, const TransferJob &job, QString &errorText)
{
    return RunStoreCall(errorText, [&] { insertJob(db, QStringLiteral("ExFile"), QStringLiteral("导出图片"), job); });
}

bool ClearImportJobs(const Database &db, QString &errorText)
{
    return RunStoreCall(errorText, [&] { db.exec(QStringLiteral("Delete From ImFile")); });
}

bool ClearExportJobs(const Database &db, QString &errorText)
{
    return RunStoreCall(errorText, [&] { db.exec(QStringLiteral("Delete From ExFile")); });
}

bool ReadImportJobs(const Database &db, QList<TransferJob> &jobs, QString &errorText)
{
    jobs.clear();
    return RunStoreCall(errorText,
                        [&] { readJobs(db, QStringLiteral("ImFile"), QStringLiteral("导入图片"), jobs); });
}

bool ReadExportJobs(const Database &db, QList<TransferJob> &jobs, QString &errorText)
{
    jobs.clear();
    return RunStoreCall(errorText,
                        [&] { readJobs(db, QStringLiteral("Exfile"), QStringLiteral("导出图片"), jobs); });
}

bool CountImportJobs(const Database &db, int &count, QString &errorText)
{
    // Set before the query, so a failed call leaves 0 and only the return value tells it from an
    // empty list.
    count = 0;
    return RunStoreCall(errorText,
                        [&] { count = db.scalar(QStringLiteral("Select count(*) from ImFile")).toInt(); });
}

bool ImportJobCategoryIds(const Database &db, QList<int> &categoryIds, QString &errorText)
{
    categoryIds.clear();
    return RunStoreCall(errorText, [&] {
        // Grouping gives each category once and min(id) places it by its earliest job: jobs 1, 2,
        // 3 with categories 8, 5, 8 give 8, 5.
        QSqlQuery q = db.exec(QStringLiteral("Select cID from ImFile group by cID order by min(id)"));
        while (q.next())
            categoryIds << q.value(0).toInt();
    });
}

bool FirstImportJobCategoryId(const Database &db, int &categoryId, QString &errorText)
{
    // A failure leaves 0 as well, so callers need the return value to tell it from an empty list.
    categoryId = 0;
    return RunStoreCall(errorText, [&] {
        categoryId = db.scalar(QStringLiteral("SELECT cID FROM ImFile ORDER BY ID LIMIT 1")).toInt();
    });
}
