/*
 * An undo command that restores one of two whole listing snapshots and reports the result, with
 * the error text, to an optional handler; the database it refers to must outlive it.
 */
#include "gui/ListingChangeCommand.h"

#include "core/store/Database.h"

#include <utility>

ListingChangeCommand::ListingChangeCommand(Database &db, const QString &text, ListingSnapshot before,
                                           ListingSnapshot after, RestoredHandler restored)
    : QUndoCommand(text)
    , m_db(db)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_restored(std::move(restored))
{
}

void ListingChangeCommand::undo()
{
    restore(m_before);
}

void ListingChangeCommand::redo()
{
    // QUndoStack::push calls redo at once; that first call only sets the flag, and later ones
    // restore the after snapshot.
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    restore(m_after);
}

void ListingChangeCommand::restore(const ListingSnapshot &snapshot)
{
    QString errorText;
    const bool ok = snapshot.restore(m_db, errorText);
    if (m_restored)
        m_restored(ok, errorText);
}
