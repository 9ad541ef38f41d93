#pragma once

#include <QString>

class Database;

// The start-up clean-up of a store, run when it opens and no other process
// is writing to its data folder: whatever interrupted runs left is removed.
// On a server store, which other computers use at the same time, only what
// surely belongs to no living run goes: the hidden categories of folder
// queries whose session ended, and this computer's files of dead processes.
//  - files an import created but never committed (its journal lists them);
//  - hidden categories (an import not finished) with their rows, and the
//    import job list that pointed at them;
//  - rows left in the 5.x staging table;
//  - temporary files of interrupted exports (".NAME.ferrymark-part") in the
//    folders of the export job list;
//  - description paths stored absolute by older versions become relative
//    to the data folder.
// Failures are not fatal: the store works without the clean-up. False with
// errorText when a step failed.
bool RecoverInterruptedRuns(const Database &db, QString &errorText);

// The suffix of an export's temporary file, written beside its target as
// "." + target name + this.
QString ExportPartSuffix(); // ".ferrymark-part"

// The temporary files an export run of this process may leave, listed in a
// journal of the process in the data folder (".ferrymark-export-PID.journal")
// before the file is written: a start-up after the process died removes the
// files its journal lists. The journal goes when the run ends.
class ExportPartJournal
{
public:
    ExportPartJournal();
    ~ExportPartJournal();
    ExportPartJournal(const ExportPartJournal &) = delete;
    ExportPartJournal &operator=(const ExportPartJournal &) = delete;

    // Notes a temporary file before it is written.
    void note(const QString &partPath);

    // The journal of a process.
    static QString journalPath(qint64 pid);

private:
    QString m_path;
    int m_noted = 0;
};

// Deletes the hidden categories (imports never finished) with their rows,
// and empties the connection's import job list when there were any, unless
// another living run has them pending: on SQLite another process of this
// data folder with an import pending keeps them all; on a server a session
// that holds the root of a folder query (HoldPendingImportRoot) keeps the
// hidden categories at and below it. Run under the store's run lock.
bool RemoveUnfinishedImportCategories(const Database &db, QString &errorText);

// On a server store: the connection's session marks categoryId as the root
// of its pending folder query (its hidden categories wait for the import
// and no other client's clean-up touches them) and lets go of the root it
// marked before. categoryId 0 lets go only. Nothing to do on SQLite.
bool HoldPendingImportRoot(const Database &db, int categoryId, QString &errorText);

// Rewrites description paths that point into this data folder's description
// store (or into the "desc" folder of a store that moved) relative to the
// data folder. False with the engine's message.
bool MakeDescriptionPathsRelative(const Database &db, QString &errorText);
