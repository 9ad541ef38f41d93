#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Database;

// Changes other programs make to a shared store reach an open main window.
// On a server store a writer announces the categories whose rows or names
// it changed (an import, an edit, a deletion, a move); every program that
// listens on the store hears it once the writer's transaction has
// committed (an announcement made inside a transaction waits for its
// commit, and goes with a rollback). A SQLite store has one writer
// program, so nothing is announced there.

// Announces that the listings or the category rows of these categories
// changed (an empty list: the category tree changed). Failures are
// ignored: the announcement is a courtesy to the other windows.
void AnnounceChangedCategories(const Database &db, const QList<int> &categoryIds);

// Listens on the connection of a server store for announcements of other
// sessions (the program's own connection does not hear itself).
class StoreChangeListener : public QObject
{
    Q_OBJECT
public:
    explicit StoreChangeListener(QObject *parent = nullptr);

    // Starts listening on db's connection (again after the store was
    // reopened); stops listening on a SQLite store. True when listening.
    bool listen(const Database &db);
    bool isListening() const { return !m_connectionName.isEmpty(); }

signals:
    // Another program changed these categories (empty: the tree).
    void categoriesChanged(const QList<int> &categoryIds);

private:
    void stopListening();
    QString m_connectionName;
};
