#pragma once

#include <QUndoCommand>

#include "core/store/ListingSnapshot.h"

#include <functional>
#include <memory>

class Database;

// An edit of a listing's description on the window's undo stack. A listing
// whose description file lies in the description store has that file
// rewritten (its rows share the path, so every format sees the edit); any
// other listing gets a new file and the description column of all its rows
// set to it. Undo puts back the file's old bytes (or removes the new file)
// and the columns; redo writes the edit again. The edit is made before the
// command is pushed, so the first redo does nothing.
class DescriptionEditCommand : public QUndoCommand
{
public:
    // restored runs after every undo and redo with whether it worked and the
    // error's text when not.
    using RestoredHandler = std::function<void(bool ok, const QString &errorText)>;

    // Makes the edit of the listing (bID listingId, 0 when the row has none)
    // whose description cell is cell; null with errorText when it fails
    // (then nothing changed).
    static std::unique_ptr<DescriptionEditCommand> apply(Database &db, int listingId, const QString &cell,
                                                         const QString &text, RestoredHandler restored,
                                                         QString &errorText);

    void undo() override;
    void redo() override;

    // The stored path of the file the edit wrote ("desc/....htm").
    QString filePath() const { return m_filePath; }

private:
    DescriptionEditCommand(Database &db, RestoredHandler restored);
    bool writeState(bool after, QString &errorText);

    Database &m_db;
    RestoredHandler m_restored;
    QString m_filePath;
    bool m_fileExisted = false;
    QByteArray m_oldBytes;
    QByteArray m_newBytes;
    bool m_columnsChanged = false;
    ListingSnapshot m_before;
    ListingSnapshot m_after;
    bool m_pushed = false;
};
