/*
 * Makes a description edit at once in apply() and keeps what is needed to reverse it. apply()
 * either rewrites a file the store already holds or adds a file and points the listing's columns
 * at it; m_fileExisted marks the first case, m_columnsChanged the second. undo() and redo() both
 * go through writeState(), which reads these flags to choose between file bytes, file removal and
 * column snapshots.
 */
#include "gui/DescriptionEditCommand.h"

#include "core/store/Database.h"
#include "core/store/DescriptionEdits.h"
#include "core/store/FileStores.h"

#include <QCoreApplication>

DescriptionEditCommand::DescriptionEditCommand(Database &db, RestoredHandler restored)
    : QUndoCommand(QCoreApplication::translate("DescriptionEditCommand", "编辑宝贝描述"))
    , m_db(db)
    , m_restored(std::move(restored))
{
}

std::unique_ptr<DescriptionEditCommand> DescriptionEditCommand::apply(Database &db, int listingId,
                                                                      const QString &cell, const QString &text,
                                                                      RestoredHandler restored, QString &errorText)
{
    errorText.clear();
    std::unique_ptr<DescriptionEditCommand> command(new DescriptionEditCommand(db, std::move(restored)));
    command->m_newBytes = DescriptionFileBytes(text);
    std::unique_ptr<DescriptionFileStore> store = DescriptionFileStore::of(db);
    const QString stored = cell.trimmed();
    if (store->contains(stored)) {
        bool found = false;
        // The old bytes are read before the rewrite, which would destroy the only copy undo can
        // put back.
        if (!store->read(stored, command->m_oldBytes, found, errorText))
            return nullptr;
        command->m_filePath = stored;
        command->m_fileExisted = true;
        if (!store->rewrite(stored, command->m_newBytes, errorText))
            return nullptr;
        return command;
    }
    // No file of the store yet: a new one, named in every row of the listing.
    if (listingId <= 0) {
        errorText = QCoreApplication::translate("DescriptionEditCommand", "该宝贝没有通用格式的数据，无法保存描述。");
        return nullptr;
    }
    const QList<int> ids{listingId};
    const QHash<QString, QStringList> columns = DescriptionColumnsOfTables();
    // This snapshot has to precede SetListingDescription(), and its failure leaves nothing to roll
    // back.
    if (!ListingSnapshot::takeColumns(db, ids, columns, command->m_before, errorText))
        return nullptr;
    // addBytes() fills in m_filePath, the path the columns are then set to.
    if (!store->addBytes(NewDescriptionFileName(), command->m_newBytes, command->m_filePath, errorText))
        return nullptr;
    if (!SetListingDescription(db, listingId, command->m_filePath, errorText)
        || !ListingSnapshot::takeColumns(db, ids, columns, command->m_after, errorText)) {
        // Errors of the rollback go to a throwaway string, so errorText still tells why the edit
        // failed.
        QString ignored;
        command->m_before.restore(db, ignored);
        store->remove(command->m_filePath, ignored);
        return nullptr;
    }
    command->m_columnsChanged = true;
    return command;
}

// Three file cases: redo writes the new bytes, which also brings back a file that undo removed;
// undo of a rewrite writes the old bytes; undo of an added file removes it. The columns follow
// only when the file step worked.
bool DescriptionEditCommand::writeState(bool after, QString &errorText)
{
    errorText.clear();
    std::unique_ptr<DescriptionFileStore> store = DescriptionFileStore::of(m_db);
    if (after || m_fileExisted) {
        if (!store->rewrite(m_filePath, after ? m_newBytes : m_oldBytes, errorText))
            return false;
    } else if (!store->remove(m_filePath, errorText)) {
        return false;
    }
    if (m_columnsChanged)
        return (after ? m_after : m_before).restore(m_db, errorText);
    return true;
}

void DescriptionEditCommand::undo()
{
    QString errorText;
    const bool ok = writeState(false, errorText);
    if (m_restored)
        m_restored(ok, errorText);
}

void DescriptionEditCommand::redo()
{
    // QUndoStack::push() calls redo() immediately, and apply() has already written the edit.
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    QString errorText;
    const bool ok = writeState(true, errorText);
    if (m_restored)
        m_restored(ok, errorText);
}
