#pragma once

#include <QList>
#include <QString>

class Database;

// The two job lists of the transfer windows: the import jobs (ImFile) and the
// export jobs (ExFile), one row per CSV file. Every function clears errorText
// on entry and returns false with the engine's message when a statement fails.

// One job of either list.
struct TransferJob
{
    QString filePath;       // the CSV file read or written
    QString pictureFolder;  // where its pictures are read from or go
    bool pictures = false;  // whether pictures travel with the rows
    QString categoryName;   // the category's name as the list shows it
    QString parentName;     // the name of the category above it
    int categoryId = 0;
};

// Appends a job to the list.
bool AddImportJob(const Database &db, const TransferJob &job, QString &errorText);
bool AddExportJob(const Database &db, const TransferJob &job, QString &errorText);
// Empties the list.
bool ClearImportJobs(const Database &db, QString &errorText);
bool ClearExportJobs(const Database &db, QString &errorText);
// The jobs in list order (file path, pictures, picture folder and category
// id are read; the names are not needed by the runs).
bool ReadImportJobs(const Database &db, QList<TransferJob> &jobs, QString &errorText);
bool ReadExportJobs(const Database &db, QList<TransferJob> &jobs, QString &errorText);
// The number of import jobs.
bool CountImportJobs(const Database &db, int &count, QString &errorText);
// The distinct categories of the import jobs, in the order of their first job.
bool ImportJobCategoryIds(const Database &db, QList<int> &categoryIds, QString &errorText);
// The category of the first import job; 0 when the list is empty.
bool FirstImportJobCategoryId(const Database &db, int &categoryId, QString &errorText);
