#pragma once

#include <QString>

class Database;

// New store files are made with incremental auto-vacuum: pages freed by
// deleting rows stay in the file until ReleaseFreePages gives them back to
// the file system. Stores made before keep their free pages for new rows
// (their file never shrinks) until CompactStore converts them.

// Gives the store's free pages back to the file system (the file shrinks);
// nothing for a store without incremental auto-vacuum or on another engine.
// False with the engine's message.
bool ReleaseFreePages(const Database &db, QString &errorText);

// What CompactStore did.
struct CompactionReport
{
    // False on a server store: the server gives space back itself.
    bool needed = true;
    // The store had no auto-vacuum and has incremental auto-vacuum now.
    bool converted = false;
    // Bytes of the database file and its write-ahead journal.
    qint64 sizeBefore = 0;
    qint64 sizeAfter = 0;
};

// Rewrites an SQLite store's file without its free pages (VACUUM), turning a
// store made without auto-vacuum into one with incremental auto-vacuum on
// the way, so that deleting rows later gives their space back at once.
// Holds the data folder's lock while it works. The rewrite takes about as
// long as copying the file: the window runs it off the GUI thread. On a
// PostgreSQL store nothing is done (report.needed false). False with the
// engine's message.
bool CompactStore(const Database &db, CompactionReport &report, QString &errorText);

// "数据库已压缩：12.3 MB → 4.5 MB", after a line saying the store was
// converted when it was; on a server store the text saying it is not needed.
QString CompactionSummaryText(const CompactionReport &report);
