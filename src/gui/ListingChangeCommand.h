#pragma once

#include <QUndoCommand>

#include "core/store/ListingSnapshot.h"

#include <functional>

class Database;

// A change to listings on the window's undo stack. The change is made before
// the command is pushed; undo restores the listings as they were before it,
// redo as they were after it. The first redo, which pushing runs, does
// nothing.
class ListingChangeCommand : public QUndoCommand
{
public:
    // restored runs after every undo and redo with whether the store took
    // it, and the engine's text when not.
    using RestoredHandler = std::function<void(bool ok, const QString &errorText)>;

    ListingChangeCommand(Database &db, const QString &text, ListingSnapshot before, ListingSnapshot after,
                         RestoredHandler restored);

    void undo() override;
    void redo() override;

private:
    void restore(const ListingSnapshot &snapshot);

    Database &m_db;
    ListingSnapshot m_before;
    ListingSnapshot m_after;
    RestoredHandler m_restored;
    bool m_pushed = false;
};
