#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/util/DataKind.h"

#include <functional>
#include <memory>

class Database;
class RowInserter;

// One import run and what it leaves behind: every step (one file with its
// categories, general rows and post-import steps) is a single transaction,
// and the files the step creates in the data folder are listed in a journal
// beside the database before they are written. A step that fails, or a
// process that dies, takes its rows (by the rollback) and its files (by the
// journal) away again.
//
// What a committed run added is recorded in the store (the tables ImportRun,
// ImportRunRange, ImportRunCategory and ImportRunFile, which hold the last
// run only), so that UndoLastImport can take exactly that away.
class ImportRun
{
public:
    explicit ImportRun(const Database &db);
    // Rolls back a step still open and stops noting files.
    ~ImportRun();
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    // Starts the run, or goes on with this process's pending one (a folder
    // query made earlier: its hidden categories belong to the run).
    bool start(QString &errorText);
    // Opens a step's transaction and starts noting created files.
    bool beginStep(QString &errorText);
    // Called once the first step has written the existing category it imports
    // into (the category's row stays locked until the step commits, so runs
    // into one category go one after the other): the run's key range starts
    // again here, so rows another run committed into the category while this
    // one waited for it stay out of the range, and undo keeps them.
    bool holdsExistingCategory(QString &errorText);
    // Records the step (its categories: those it made visible count as
    // created by the run; kind: the layout the rows went to) and commits.
    bool commitStep(const QList<int> &createdCategoryIds, const QList<int> &touchedCategoryIds,
                    DataKind kind, QString &errorText);
    // Rolls the open step back and removes the files it created.
    void rollbackStep();
    // Ends the run: the journal goes.
    void finish();

    // The journal of this process's run (it names the process).
    static QString journalPath();
    // Journals of every run, any process, in the data folder.
    static QStringList journalPaths();
    // The process a journal belongs to (0 when the name is not a journal's).
    static qint64 journalProcess(const QString &journalPath);
    // Whether the process is alive (this process counts as alive).
    static bool processAlive(qint64 pid);
    // Reads a journal: its run id and the data-folder-relative files it lists.
    static bool readJournal(const QString &journalPath, QString &runId, QStringList &files);
    // Creates the run tables when missing.
    static void ensureTables(const Database &db);
    // Whether the run tables exist.
    static bool tablesExist(const Database &db);

private:
    // The first key of the run in each tracked table: one past the largest now.
    bool readFirstKeys(QString &errorText);
    // False when the line could not be written.
    bool appendToJournal(const QString &line);
    // Calls visit with each file the open step created: its lines of the
    // journal, read back (a step creating a million files holds none of them
    // in memory), then those the journal could not take.
    void forEachStepFile(const std::function<void(const QString &)> &visit) const;
    // Closes the journal and leaves the run's id alone in it.
    void resetJournal();
    void noteFile(const QString &absolutePath);
    // On a server store: the step's files go to a temporary table of the
    // connection as they are noted (a step adding a million descriptions
    // holds none of their names). False when it cannot be made.
    bool startStepFileRows();

    const Database &m_db;
    QString m_runId;
    bool m_inStep = false;
    bool m_recordedRun = false;
    QStringList m_stepFiles;        // the step's files missing from the journal
    std::unique_ptr<RowInserter> m_stepFileRows; // server store: rows of ImportStepFile
    qint64 m_stepJournalOffset = 0; // where the step's lines begin in the journal
    QFile m_journal;
    QList<qint64> m_firstIds; // per tracked table, the first id of the run
};

// Takes away what the last import added: its rows, the categories it created
// (with their sub-categories), the description and picture files it created;
// the general rows of categories it added rows to are rebuilt. False with
// errorText; nothingToUndo tells that no import is recorded.
bool UndoLastImport(const Database &db, bool &nothingToUndo, QString &errorText);

// "没有可以撤销的导入。"
QString NothingToUndoText();
// "已撤销上次导入。"
QString ImportUndoneText();
