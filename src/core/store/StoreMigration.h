#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class ProgressSink;

// Moving a whole shop between a data folder (DB2.MDB, images/, desc/) and a
// PostgreSQL store, where pictures are rows of "StoredPicture" (Name: the
// file name in images/) and descriptions rows of "StoredDescription" (Path:
// "desc/" and the file name, the text listing rows keep).
//
// Every row keeps its key. The copy runs in one transaction on the target;
// after it, the rows of each table are counted again on the target and must
// match the source, else nothing is kept.

// What one table (or file store) held and what was copied of it.
struct MigratedTable
{
    QString name;        // table name, "images/" or "desc/"
    qint64 sourceCount = 0;
    qint64 copiedCount = 0;
};

struct MigrationReport
{
    QList<MigratedTable> tables;
    // Description cells that named an absolute path outside the store: the
    // file was copied into the store and the cell now names the copy.
    int adoptedDescriptions = 0;
    // Description cells naming a file that exists nowhere: kept as they are.
    QStringList missingDescriptions;
};

// Copies the shop of the data folder whose store source is open on into the
// PostgreSQL store target is open on, which must hold no categories,
// listings, pictures or descriptions yet. The picture and description files
// come from the data folder's images/ and desc/; a description cell that
// holds the absolute path of an existing file elsewhere (older stores) gets
// that file copied under desc/ and names the copy.
bool MigrateToServer(const Database &source, const Database &target, ProgressSink &progress,
                     MigrationReport &report, QString &errorText);

// Copies the PostgreSQL store source is open on into the data folder whose
// store target is open on, which must hold no categories, listings, pictures
// or descriptions yet; pictures and descriptions become files of images/ and
// desc/ again. Files written before a failure are removed.
bool MigrateFromServer(const Database &source, const Database &target, ProgressSink &progress,
                       MigrationReport &report, QString &errorText);

// "目标数据库已有分类或商品数据，只能迁移到空的数据库。" and its data folder counterpart.
QString MigrationTargetNotEmptyText(bool targetIsServer);
