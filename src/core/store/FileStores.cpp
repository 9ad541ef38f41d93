#include "core/store/FileStores.h"

#include "core/store/Database.h"
#include "core/store/PostgresCopy.h"
#include "core/store/SqlDialect.h"
#include "core/store/StoreError.h"
#include "core/util/CreatedFileLog.h"
#include "core/util/DataFolder.h"
#include "core/util/DescriptionStore.h"
#include "core/util/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <limits>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>

namespace {

const QString kDescriptionFolder = QStringLiteral("desc/");
const QString kPictureFolder = QStringLiteral("images/");

QString fileError(const QFileDevice &file, const QString &path)
{
    return file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path);
}

bool readWholeFile(const QString &path, QByteArray &bytes, QString &errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = fileError(file, path);
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorText = fileError(file, path);
        return false;
    }
    return true;
}

// Appends the bytes of the file at path to out, read straight into it;
// false, and out as it was, when it cannot be read.
bool appendFileBytes(const QString &path, QByteArray &out)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const qsizetype start = out.size();
    qsizetype size = 0;
    if (read) {
        out.resize(start + qsizetype(info.st_size));
        while (size < qsizetype(info.st_size)) {
            const ssize_t got = ::read(fd, out.data() + start + size, size_t(qsizetype(info.st_size) - size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                read = false;
            if (got <= 0)
                break; // a file cut short meanwhile gives what it holds
            size += got;
        }
    }
    ::close(fd);
    out.truncate(read ? start + size : start);
    return read;
}

// The next name to try when a description file name is taken: digits added
// before the extension (a.htm, a0.htm, a01.htm, ...).
QString nextDescriptionName(const QString &name, int attempt)
{
    return StripFileExt(name) + QString::number(attempt) + FileExtOf(name);
}

// ---- the data folder's files -------------------------------------------

class PictureFolder final : public PictureStore
{
public:
    explicit PictureFolder(const QString &folder) : m_folder(folder) {}

    bool contains(const QString &name) const override { return QFileInfo(JoinPath(m_folder, name)).isFile(); }

    bool putFile(const QString &name, const QString &sourcePath, QString &errorText) override
    {
        errorText.clear();
        if (!CopyFileReplacing(sourcePath, JoinPath(m_folder, name)).isEmpty())
            return true;
        errorText = QDir::toNativeSeparators(sourcePath);
        return false;
    }

    bool copyOut(const QString &name, const QString &destinationPath) const override
    {
        return !CopyFileReplacing(JoinPath(m_folder, name), destinationPath).isEmpty();
    }

    bool readBytes(const QString &name, QByteArray &bytes) const override
    {
        QString ignored;
        const QString path = JoinPath(m_folder, name);
        return QFileInfo(path).isFile() && readWholeFile(path, bytes, ignored);
    }

private:
    QString m_folder;
};

class DescriptionFolder final : public DescriptionFileStore
{
public:
    bool addText(const QString &text, QString &storedPath, QString &errorText) override
    {
        return SaveDescriptionFile(text, storedPath, errorText);
    }

    bool addBytes(const QString &fileName, const QByteArray &bytes, QString &storedPath,
                  QString &errorText) override
    {
        errorText.clear();
        storedPath.clear();
        const QString store = DescriptionStoreFolder();
        QString name = fileName;
        // NewOnly makes taking a free name and creating the file one step.
        QFile file;
        for (int attempt = 0;; ++attempt) {
            file.setFileName(JoinPath(store, name));
            if (!file.exists()) {
                CreatedFileLog::noteCreating(file.fileName());
                if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    break;
                if (!file.exists()) {
                    errorText = fileError(file, file.fileName());
                    return false;
                }
            }
            name = nextDescriptionName(name, attempt);
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            errorText = fileError(file, file.fileName());
            file.close();
            file.remove();
            return false;
        }
        file.close();
        storedPath = StoredDescriptionPath(file.fileName());
        return true;
    }

    bool contains(const QString &cell) const override
    {
        const QString path = existingFileOf(cell);
        return !path.isEmpty() && StoredDescriptionPath(path).startsWith(kDescriptionFolder);
    }

    bool read(const QString &cell, QByteArray &bytes, bool &found, QString &errorText) const override
    {
        errorText.clear();
        bytes.clear();
        const QString path = ResolveDescriptionPath(cell);
        if (path.isEmpty()) {
            found = false;
            return true;
        }
        // Opened at once: asking whether it is there first costs as much
        // again on a big store. A file that will not open and is not there
        // (or is no file) is no error.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found = QFileInfo(path).isFile();
            if (found)
                errorText = fileError(file, path);
            return !found;
        }
        found = true;
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            errorText = fileError(file, path);
            return false;
        }
        return true;
    }

    bool rewrite(const QString &cell, const QByteArray &bytes, QString &errorText) override
    {
        errorText.clear();
        const QString path = ResolveDescriptionPath(cell.trimmed());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            errorText = fileError(file, path);
            file.cancelWriting();
            return false;
        }
        return true;
    }

    bool remove(const QString &cell, QString &errorText) override
    {
        errorText.clear();
        QFile file(ResolveDescriptionPath(cell.trimmed()));
        if (!file.exists() || file.remove())
            return true;
        errorText = fileError(file, file.fileName());
        return false;
    }

    bool copyOut(const QString &cell, const QString &destinationPath) const override
    {
        return !CopyFileReplacing(ResolveDescriptionPath(cell), destinationPath).isEmpty();
    }

private:
    // The file a cell names when it is a stored path and the file exists.
    static QString existingFileOf(const QString &cell)
    {
        const QString text = cell.trimmed();
        if (!text.startsWith(kDescriptionFolder) && ClassifyDescPath(text) != 1)
            return QString();
        const QString path = ResolveDescriptionPath(text);
        return QFileInfo(path).isFile() ? path : QString();
    }
};

// ---- rows of a server store --------------------------------------------

// Pictures held back (an import copies several per listing) are stored a
// batch at a time: one query for which of them are stored already, then the
// new ones by one COPY straight into the store and the others through a
// temporary table and one statement that replaces them.
class PictureTable final : public PictureStore
{
public:
    explicit PictureTable(const Database &db) : m_db(db) {}
    // The answer to a batch sent last is settled here: taken while it is.
    ~PictureTable() override
    {
        QString ignored;
        if (m_db.isOpen())
            PostgresCopy::takeDeferredResult(m_db.connection(), ignored);
    }

    bool contains(const QString &name) const override
    {
        bool found = false;
        QString ignored;
        RunStoreCall(ignored, [&] {
            storeHeld();
            found = m_db.scalar(QStringLiteral("SELECT count(*) FROM \"StoredPicture\" WHERE \"Name\"=?"), {name})
                        .toLongLong()
                > 0;
        });
        return found;
    }

    bool putFile(const QString &name, const QString &sourcePath, QString &errorText) override
    {
        errorText.clear();
        // The file is read when its batch is sent; one that cannot be read
        // now is refused now.
        const QFileInfo source(sourcePath);
        if (!source.isFile() || !source.isReadable() || source.size() > kLargestPicture) {
            errorText = QDir::toNativeSeparators(sourcePath);
            return false;
        }
        if (!m_holdNewFiles) {
            m_held.push_back({name, sourcePath});
            return flush(errorText);
        }
        // Names match without regard to case, as the table's keys do; the
        // later picture of a name replaces the earlier, as it would stored.
        const QString key = name.toLower();
        const auto it = m_heldIndex.constFind(key);
        if (it != m_heldIndex.constEnd()) {
            m_held[*it].sourcePath = sourcePath;
        } else {
            m_heldIndex.insert(key, int(m_held.size()));
            m_held.push_back({name, sourcePath});
        }
        m_heldBytes += source.size();
        if (int(m_held.size()) >= kPicturesPerBatch || m_heldBytes >= kHeldBytes)
            return flush(errorText);
        return true;
    }

    void holdNewFiles() override { m_holdNewFiles = true; }

    bool flush(QString &errorText) override
    {
        errorText.clear();
        return RunStoreCall(errorText, [&] {
            storeHeld();
            // The last batch settled and followed up: stored, as flushed.
            storeHeld();
        });
    }

    bool copyOut(const QString &name, const QString &destinationPath) const override
    {
        QByteArray bytes;
        return readBytes(name, bytes) && WriteFileReplacing(destinationPath, bytes);
    }

    bool readBytes(const QString &name, QByteArray &bytes) const override
    {
        bool found = false;
        QString ignored;
        RunStoreCall(ignored, [&] {
            storeHeld();
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Bytes\" FROM \"StoredPicture\" WHERE \"Name\"=?"), {name});
            found = q.next();
            if (found)
                bytes = q.value(0).toByteArray();
        });
        return found;
    }

    void copyOutEach(const std::vector<CopyOut> &copies) const override
    {
        if (copies.empty())
            return;
        QString ignored;
        RunStoreCall(ignored, [&] {
            storeHeld();
            // Each name is asked once, in whatever letter case it comes
            // first (the table's keys match without regard to case), for
            // every copy that names it, and where in that copy's names.
            QHash<QString, int> indexOfName;
            QStringList names;
            std::vector<std::vector<std::pair<size_t, int>>> askedBy;
            for (size_t copy = 0; copy < copies.size(); ++copy) {
                const QStringList &candidates = copies[copy].names;
                for (int rank = 0; rank < candidates.size(); ++rank) {
                    const QString key = candidates.at(rank).toLower();
                    auto it = indexOfName.constFind(key);
                    if (it == indexOfName.constEnd()) {
                        it = indexOfName.insert(key, int(names.size()));
                        names << candidates.at(rank);
                        askedBy.emplace_back();
                    }
                    askedBy[size_t(*it)].emplace_back(copy, rank);
                }
            }
            // Forward only: the server sends one picture at a time, and
            // nothing else runs on the connection until the last has come.
            m_db.takeDeferredCopy();
            QSqlQuery q(m_db.connection());
            q.setForwardOnly(true);
            if (!q.exec(SqlDialect::rowsByKeysStatement(m_db.engine(), kPictureTable, QStringLiteral("\"Name\""),
                                                        QStringLiteral("\"Bytes\""),
                                                        m_db.textArrayValue(names, QStringLiteral("citext")))))
                throw StoreError(EngineMessage(q.lastError()));
            // A copy's first name is written as it comes; a later one waits
            // until the end, in case an earlier one follows.
            std::vector<int> bestRank(copies.size(), std::numeric_limits<int>::max());
            std::map<size_t, QByteArray> waiting;
            while (q.next()) {
                const QByteArray bytes = q.value(1).toByteArray();
                for (const auto &[copy, rank] : askedBy[size_t(q.value(0).toLongLong() - 1)]) {
                    if (rank >= bestRank[copy])
                        continue;
                    bestRank[copy] = rank;
                    if (rank == 0) {
                        waiting.erase(copy);
                        WriteFileReplacing(copies[copy].destinationPath, bytes);
                    } else {
                        waiting[copy] = bytes;
                    }
                }
            }
            q.finish();
            for (const auto &[copy, bytes] : waiting)
                WriteFileReplacing(copies[copy].destinationPath, bytes);
        });
    }

private:
    // A picture held back: its name in the store and the file it comes from.
    struct HeldPicture
    {
        QString name;
        QString sourcePath;
    };

    // Pictures a batch holds at most, by count and by the size of their files.
    static constexpr int kPicturesPerBatch = 500;
    static constexpr qint64 kHeldBytes = 4 * 1024 * 1024;
    // The largest picture the server can keep in one value.
    static constexpr qint64 kLargestPicture = 1000 * 1000 * 1000;

    // Stores the pictures held back and forgets them, also when that fails;
    // throws StoreError then.
    void storeHeld() const
    {
        // The batch before first: it keeps the connection busy until its
        // answer is taken, and its pictures come before these.
        m_db.takeDeferredCopy();
        followUpSettled();
        if (m_held.empty())
            return;
        std::vector<HeldPicture> held = std::move(m_held);
        m_held.clear();
        m_heldIndex.clear();
        m_heldBytes = 0;
        if (held.size() > 1 && !m_askFirst && PostgresCopy(m_db.connection()).isInTransactionBlock())
            storeAssumedNew(std::move(held));
        else
            storeAsked(held);
    }

    // Pictures of an import that has brought none the store has: straight
    // into the store by one binary COPY, each file read while the server
    // stores the one before, and the server goes on storing them while the
    // caller reads on. The next statement on the connection settles the
    // batch, whoever runs it, and so does no more than end its savepoint;
    // the store follows up on its next call. A name the store has already,
    // or that another client stores meanwhile, fails the COPY on the key:
    // the batch then goes the asked way, as every later batch does.
    void storeAssumedNew(std::vector<HeldPicture> held) const
    {
        m_db.exec(QStringLiteral("SAVEPOINT picture_batch"));
        const auto sent = std::make_shared<std::vector<HeldPicture>>();
        const DeferredCopyAnswer settle = [this, held, sent](bool stored, int, QString &errorText) {
            return RunStoreCall(errorText, [&] {
                if (stored) {
                    m_db.exec(QStringLiteral("RELEASE SAVEPOINT picture_batch"));
                    m_settledNew.insert(m_settledNew.end(), sent->begin(), sent->end());
                    return;
                }
                m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT picture_batch"));
                m_db.exec(QStringLiteral("RELEASE SAVEPOINT picture_batch"));
                m_askFirst = true;
                m_refusedBatch = held;
            });
        };
        QString error;
        if (!copyInto(kPictureTable, held, error, sent.get(), settle))
            throw StoreError(error);
    }

    // Notes the new pictures of a settled batch for an undo, or stores a
    // refused batch the asked way.
    void followUpSettled() const
    {
        const std::vector<HeldPicture> stored = std::move(m_settledNew);
        m_settledNew.clear();
        for (const HeldPicture &picture : stored)
            CreatedFileLog::noteCreating(DataFolder::resolve(kPictureFolder + picture.name));
        const std::vector<HeldPicture> refused = std::move(m_refusedBatch);
        m_refusedBatch.clear();
        if (!refused.empty())
            storeAsked(refused);
    }

    // Asks the store which of the pictures it has first. New pictures go
    // into the store by one binary COPY, each file read while the server
    // stores the one before. Pictures that replace stored ones go by COPY
    // into a temporary table of the session and from there into the store
    // in one statement.
    void storeAsked(const std::vector<HeldPicture> &held) const
    {
        const DatabaseEngine engine = m_db.engine();
        const QStringList columns = {QStringLiteral("\"Name\""), QStringLiteral("\"Bytes\"")};
        const QStringList key = {QStringLiteral("\"Name\"")};
        const std::vector<bool> stored = noteNewFiles(held);
        if (held.size() == 1) {
            QByteArray bytes;
            QString ignored;
            if (readWholeFile(held.front().sourcePath, bytes, ignored))
                m_db.exec(SqlDialect::insertOrReplace(engine, kPictureTable, columns, key, QStringLiteral("?,?")),
                          {held.front().name, bytes});
            return;
        }
        // When another client stores one of the new pictures meanwhile, the
        // COPY fails on the key and they go the way of the replacing ones.
        std::vector<HeldPicture> replacing;
        std::vector<HeldPicture> added;
        for (size_t i = 0; i < held.size(); ++i)
            (stored[i] ? replacing : added).push_back(held[i]);
        if (added.size() > 1 && PostgresCopy(m_db.connection()).isInTransactionBlock()) {
            m_db.exec(QStringLiteral("SAVEPOINT picture_batch"));
            QString error;
            if (copyInto(kPictureTable, added, error)) {
                added.clear();
            } else {
                m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT picture_batch"));
            }
            m_db.exec(QStringLiteral("RELEASE SAVEPOINT picture_batch"));
        }
        replacing.insert(replacing.end(), added.begin(), added.end());
        if (replacing.empty())
            return;
        m_db.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + kBatchTable
                  + QStringLiteral("(\"Name\" citext, \"Bytes\" bytea)"));
        QString error;
        if (!copyInto(kBatchTable, replacing, error))
            throw StoreError(error);
        m_db.exec(SqlDialect::insertOrReplaceSelect(engine, kPictureTable, columns, key,
                                                    QStringLiteral("SELECT \"Name\", \"Bytes\" FROM ") + kBatchTable));
        m_db.exec(QStringLiteral("DELETE FROM ") + kBatchTable);
    }

    // Sends the pictures' files into a table of a name and a bytes column;
    // false with the server's message. A file gone since it was taken is
    // left out; sent (when given) receives the pictures that went. With
    // settle, the answer is left to the next statement on the connection
    // (inside a transaction block), which hands it to settle.
    bool copyInto(const QString &table, const std::vector<HeldPicture> &pictures, QString &errorText,
                  std::vector<HeldPicture> *sent = nullptr, const DeferredCopyAnswer &settle = {}) const
    {
        PostgresBinaryCopyWriter copy(m_db.connection());
        if (!copy.start(QStringLiteral("COPY ") + table + QStringLiteral(" (\"Name\", \"Bytes\") FROM STDIN (FORMAT binary)"),
                        errorText))
            return false;
        QByteArray &rows = copy.buffer();
        for (const HeldPicture &picture : pictures) {
            const qsizetype rowStart = rows.size();
            copy.beginRow(2);
            const QByteArray name = picture.name.toUtf8();
            copy.appendField(name.constData(), name.size());
            const qsizetype bytesAt = copy.beginField();
            if (!appendFileBytes(picture.sourcePath, rows)) {
                rows.truncate(rowStart);
                continue;
            }
            copy.setFieldLength(bytesAt);
            if (sent)
                sent->push_back(picture);
            if (!copy.sendFullBuffer(errorText))
                return false;
        }
        return settle ? copy.finishDeferred(errorText, settle) : copy.finish(errorText);
    }

    // Notes the files of the pictures not stored yet as new ones (an undo
    // takes them away again); which of them are stored already.
    std::vector<bool> noteNewFiles(const std::vector<HeldPicture> &held) const
    {
        QStringList names;
        names.reserve(qsizetype(held.size()));
        for (const HeldPicture &picture : held)
            names << picture.name;
        // Written for the server as it is: the store's statement text would
        // take "citext[]" for a bracketed name.
        m_db.takeDeferredCopy();
        QSqlQuery q(m_db.connection());
        if (!q.exec(SqlDialect::rowsByKeysStatement(m_db.engine(), kPictureTable, QStringLiteral("\"Name\""),
                                                    QStringLiteral("\"Name\""),
                                                    m_db.textArrayValue(names, QStringLiteral("citext")))))
            throw StoreError(EngineMessage(q.lastError()));
        std::vector<bool> stored(held.size());
        while (q.next())
            stored[size_t(q.value(0).toLongLong() - 1)] = true;
        for (size_t i = 0; i < held.size(); ++i) {
            if (!stored[i])
                CreatedFileLog::noteCreating(DataFolder::resolve(kPictureFolder + held[i].name));
        }
        return stored;
    }

    static inline const QString kPictureTable = QStringLiteral("\"StoredPicture\"");
    static inline const QString kBatchTable = QStringLiteral("\"PictureBatch\"");

    const Database &m_db;
    bool m_holdNewFiles = false;
    // Whether a batch has met a name the store had: ask first from then on.
    mutable bool m_askFirst = false;
    // Batches settled since the last call: the pictures they stored anew,
    // and the pictures of one the store refused.
    mutable std::vector<HeldPicture> m_settledNew;
    mutable std::vector<HeldPicture> m_refusedBatch;
    mutable std::vector<HeldPicture> m_held;
    mutable QHash<QString, int> m_heldIndex; // lower-case name -> index in m_held
    mutable qint64 m_heldBytes = 0; // the sizes of their files
};

// New descriptions held back (an import writes one per listing) are
// gathered and sent to the server in batches; every read, rewrite and
// removal sends the gathered ones first, so the store always reads as if
// each had been written at once.
class DescriptionTable final : public DescriptionFileStore
{
public:
    explicit DescriptionTable(const Database &db) : m_db(db) {}

    bool addText(const QString &text, QString &storedPath, QString &errorText) override
    {
        // A new GUID names no file yet: no need to ask the server.
        errorText.clear();
        const QString key = kDescriptionFolder + NewDescriptionFileName();
        if (!gather(key, DescriptionCellBytes(text), errorText))
            return false;
        storedPath = key;
        return true;
    }

    bool addBytes(const QString &fileName, const QByteArray &bytes, QString &storedPath,
                  QString &errorText) override
    {
        storedPath.clear();
        QString key;
        if (!RunStoreCall(errorText, [&] {
                QString name = fileName;
                for (int attempt = 0; exists(kDescriptionFolder + name); ++attempt)
                    name = nextDescriptionName(name, attempt);
                key = kDescriptionFolder + name;
            }))
            return false;
        if (!gather(key, bytes, errorText))
            return false;
        storedPath = key;
        return true;
    }

    void holdNewFiles() override { m_holdNewFiles = true; }

    bool flush(QString &errorText) override
    {
        errorText.clear();
        return RunStoreCall(errorText, [&] {
            sendGathered();
            m_db.takeDeferredCopy();
        });
    }

    bool contains(const QString &cell) const override
    {
        const QString key = keyOf(cell);
        bool found = false;
        QString ignored;
        if (!key.isEmpty())
            RunStoreCall(ignored, [&] { found = exists(key); });
        return found;
    }

    bool read(const QString &cell, QByteArray &bytes, bool &found, QString &errorText) const override
    {
        errorText.clear();
        bytes.clear();
        found = false;
        const QString key = keyOf(cell);
        if (key.isEmpty()) {
            // A seller's own file, named by its absolute path.
            const QString path = cell.trimmed();
            found = QDir::isAbsolutePath(path) && QFileInfo(path).isFile();
            return !found || readWholeFile(path, bytes, errorText);
        }
        return RunStoreCall(errorText, [&] {
            sendGathered();
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Bytes\" FROM \"StoredDescription\" WHERE \"Path\"=?"),
                                    {key});
            found = q.next();
            if (found)
                bytes = q.value(0).toByteArray();
        });
    }

    bool rewrite(const QString &cell, const QByteArray &bytes, QString &errorText) override
    {
        const QString key = keyOf(cell);
        return RunStoreCall(errorText, [&] {
            if (key.isEmpty())
                throw StoreError(QStringLiteral("Not a file of the description store: ") + cell);
            sendGathered();
            m_db.exec(SqlDialect::insertOrReplace(m_db.engine(), QStringLiteral("\"StoredDescription\""),
                                                  {QStringLiteral("\"Path\""), QStringLiteral("\"Bytes\"")},
                                                  {QStringLiteral("\"Path\"")}, QStringLiteral("?,?")),
                      {key, bytes.isNull() ? QByteArray("") : bytes});
        });
    }

    bool remove(const QString &cell, QString &errorText) override
    {
        const QString key = keyOf(cell);
        return RunStoreCall(errorText, [&] {
            sendGathered();
            if (!key.isEmpty())
                m_db.exec(QStringLiteral("DELETE FROM \"StoredDescription\" WHERE \"Path\"=?"), {key});
        });
    }

private:
    // Notes the new file and writes its row, or adds it to the ones gathered.
    bool gather(const QString &key, const QByteArray &fileBytes, QString &errorText)
    {
        // An empty file is no NULL: its row holds no bytes.
        const QByteArray bytes = fileBytes.isNull() ? QByteArray("") : fileBytes;
        if (!m_holdNewFiles) {
            return RunStoreCall(errorText, [&] {
                CreatedFileLog::noteCreating(DataFolder::resolve(key));
                m_db.exec(QStringLiteral("INSERT INTO \"StoredDescription\"(\"Path\", \"Bytes\") VALUES(?,?)"),
                          {key, bytes});
            });
        }
        CreatedFileLog::noteCreating(DataFolder::resolve(key));
        m_gathered.push_back({key, bytes});
        m_gatheredBytes += bytes.size();
        if (m_gathered.size() < kFilesPerBatch && m_gatheredBytes < kBatchBytes)
            return true;
        // The server stores the batch while the caller goes on; the next
        // statement on the connection takes its answer.
        return RunStoreCall(errorText, [&] { sendGathered(Answer::Deferred); });
    }

    enum class Answer { Awaited, Deferred };

    // Sends the gathered rows, by one binary COPY, and forgets them, also
    // when that fails; throws StoreError then.
    void sendGathered(Answer answer = Answer::Awaited) const
    {
        if (m_gathered.empty())
            return;
        const std::vector<std::pair<QString, QByteArray>> gathered = std::move(m_gathered);
        m_gathered.clear();
        m_gatheredBytes = 0;
        QString errorText;
        PostgresBinaryCopyWriter copy(m_db.connection());
        if (!copy.start(QStringLiteral("COPY \"StoredDescription\" (\"Path\", \"Bytes\") FROM STDIN (FORMAT binary)"),
                        errorText))
            throw StoreError(errorText);
        for (const auto &[key, bytes] : gathered) {
            copy.beginRow(2);
            const QByteArray path = key.toUtf8();
            copy.appendField(path.constData(), path.size());
            copy.appendField(bytes.constData(), bytes.size());
            if (!copy.sendFullBuffer(errorText))
                throw StoreError(errorText);
        }
        if (!(answer == Answer::Deferred ? copy.finishDeferred(errorText) : copy.finish(errorText)))
            throw StoreError(errorText);
    }

    bool exists(const QString &key) const
    {
        sendGathered();
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"StoredDescription\" WHERE \"Path\"=?"), {key})
                   .toLongLong()
            > 0;
    }

    // The row key of a cell naming a file of the store: "desc/NAME" as rows
    // hold it, or an absolute path into a "desc" folder that no longer
    // exists here (a store that lived in a data folder once). Empty for
    // anything else.
    static QString keyOf(const QString &cell)
    {
        QString text = cell.trimmed();
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (text.startsWith(kDescriptionFolder))
            return text.indexOf(QLatin1Char('/'), kDescriptionFolder.size()) < 0 ? text : QString();
        if (!QDir::isAbsolutePath(text) || QFileInfo::exists(text))
            return QString();
        const QString name = FileNamePart(text);
        const QString parent = FileNamePart(FolderPart(text).chopped(1));
        if (parent.compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0 && IsSafeFileName(name))
            return kDescriptionFolder + name;
        return QString();
    }

    // Files a batch gathers at most, by count and by bytes.
    static constexpr size_t kFilesPerBatch = 1000;
    static constexpr qsizetype kBatchBytes = 2 * 1024 * 1024;

    const Database &m_db;
    bool m_holdNewFiles = false;
    mutable std::vector<std::pair<QString, QByteArray>> m_gathered;
    mutable qsizetype m_gatheredBytes = 0;
};

} // namespace

void DescriptionFileStore::holdNewFiles()
{
}

bool DescriptionFileStore::flush(QString &errorText)
{
    errorText.clear();
    return true;
}

std::unique_ptr<PictureStore> PictureStore::of(const Database &db)
{
    if (db.engine() == DatabaseEngine::PostgreSQL)
        return std::make_unique<PictureTable>(db);
    return inFolder(DataFolder::pictureStorePath());
}

std::unique_ptr<PictureStore> PictureStore::inFolder(const QString &folder)
{
    return std::make_unique<PictureFolder>(folder);
}

bool PictureStore::readShown(const QString &name, QByteArray &bytes) const
{
    if (!IsSafeFileName(name))
        return false;
    const QString candidates[] = {name + QStringLiteral(".jpg"), name + QStringLiteral(".gif"), name};
    for (const QString &candidate : candidates) {
        if (readBytes(candidate, bytes))
            return true;
    }
    return false;
}

void PictureStore::holdNewFiles()
{
}

bool PictureStore::flush(QString &errorText)
{
    errorText.clear();
    return true;
}

std::unique_ptr<DescriptionFileStore> DescriptionFileStore::of(const Database &db)
{
    if (db.engine() == DatabaseEngine::PostgreSQL)
        return std::make_unique<DescriptionTable>(db);
    return inDataFolder();
}

std::unique_ptr<DescriptionFileStore> DescriptionFileStore::inDataFolder()
{
    return std::make_unique<DescriptionFolder>();
}

bool DescriptionFileStore::copy(const QString &cell, QString &copyPath, bool &found, QString &errorText)
{
    copyPath.clear();
    QByteArray bytes;
    if (!read(cell, bytes, found, errorText))
        return false;
    return !found || addBytes(NewDescriptionFileName(), bytes, copyPath, errorText);
}

void PictureStore::copyOutEach(const std::vector<CopyOut> &copies) const
{
    for (const CopyOut &copy : copies) {
        for (const QString &name : copy.names) {
            if (copyOut(name, copy.destinationPath))
                break;
        }
    }
}

bool DescriptionFileStore::copyOut(const QString &cell, const QString &destinationPath) const
{
    QByteArray bytes;
    bool found = false;
    QString ignored;
    return read(cell, bytes, found, ignored) && found && WriteFileReplacing(destinationPath, bytes);
}

QString NewDescriptionFileName()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + QStringLiteral(".htm");
}

void RemoveStoredFiles(const Database &db, const QStringList &relativePaths)
{
    for (const QString &path : relativePaths) {
        if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(QLatin1String("..")))
            continue;
        if (db.engine() != DatabaseEngine::PostgreSQL) {
            QFile::remove(DataFolder::resolve(path));
        } else if (path.startsWith(kPictureFolder)) {
            db.exec(QStringLiteral("DELETE FROM \"StoredPicture\" WHERE \"Name\"=?"), {path.mid(kPictureFolder.size())});
        } else if (path.startsWith(kDescriptionFolder)) {
            db.exec(QStringLiteral("DELETE FROM \"StoredDescription\" WHERE \"Path\"=?"), {path});
        }
    }
}

bool WriteFileReplacing(const QString &path, const QByteArray &bytes)
{
    // Into an empty folder most files are new: created at once.
    {
        QFile created(path);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool written = created.write(bytes) == bytes.size();
            created.close();
            if (written && created.error() == QFileDevice::NoError)
                return true;
            created.remove();
            return false;
        }
    }
    QFile existing(path);
    if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    }
    if (out.write(bytes) != bytes.size()) {
        out.close();
        out.remove();
        return false;
    }
    out.close();
    return out.error() == QFileDevice::NoError;
}
