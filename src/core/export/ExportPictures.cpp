/*
 * Gathers the pictures an export needs and copies them in batches, and hands out descriptions
 * either as files or as text for a cell. The two picture methods turn names into a list of store
 * names and a destination path; add queues them and flush passes the queue to the store. The
 * embedded description functions all end in AppendEmbeddedDescription, so a description gives the
 * same text whether it was read here or by the caller.
 */
#include "core/export/ExportPictures.h"

#include "core/util/Gb18030.h"
#include "core/util/Paths.h"
#include "core/util/TextUtils.h"

namespace {
// Pictures asked of the store with one query.
constexpr size_t kPicturesPerRead = 256;
} // namespace

ExportPictureWriter::ExportPictureWriter(const PictureStore &store, const QString &folder)
    : m_store(store), m_folder(folder)
{
}

void ExportPictureWriter::addTaobaoPictures(const QString &newPictures)
{
    if (newPictures.isEmpty() || m_folder.isEmpty())
        return;
    // Picture names end before the type digit: name:type:position:...|;
    const QString names = CollectRegexMatches(newPictures, QStringLiteral("([^;:]*?):\\d:\\d:"));
    // Splitting an empty text would still give one line, an empty picture name.
    if (names.isEmpty())
        return;
    for (const QString &line : names.split(QLatin1Char('\n'))) {
        const QString name = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        if (!IsSafeFileName(name))
            continue;
        add({name + QStringLiteral(".jpg"), name + QStringLiteral(".gif")},
            JoinPath(m_folder, name + QStringLiteral(".tbi")));
    }
}

void ExportPictureWriter::addPaipaiPicture(const QString &name)
{
    if (m_folder.isEmpty() || name.isEmpty() || !IsSafeFileName(name))
        return;
    const QString file = name + QStringLiteral(".jpg");
    add({file}, JoinPath(m_folder, file));
}

void ExportPictureWriter::add(QStringList names, const QString &destinationPath)
{
    // Only the current batch is compared: flush empties the paths with the queue, so a picture
    // named again later is copied again.
    if (m_pendingPaths.contains(destinationPath))
        return;
    m_pendingPaths.insert(destinationPath);
    // names is moved away here and is empty or unspecified afterwards.
    m_pending.push_back({std::move(names), destinationPath});
    if (m_pending.size() >= kPicturesPerRead)
        flush();
}

void ExportPictureWriter::flush()
{
    m_store.copyOutEach(m_pending);
    m_pending.clear();
    m_pendingPaths.clear();
}

QString ExportDescriptionFile(const QString &storedPath, const DescriptionFileStore &store, const QString &folder)
{
    const QString name = FileNamePart(storedPath);
    if (!folder.isEmpty() && !name.isEmpty() && IsSafeFileName(name))
        store.copyOut(storedPath, JoinPath(folder, name));
    return name;
}

QString ExportDescriptionBytes(const QString &storedPath, const QByteArray *bytes, const QString &folder)
{
    const QString name = FileNamePart(storedPath);
    if (bytes && !folder.isEmpty() && !name.isEmpty() && IsSafeFileName(name))
        WriteFileReplacing(JoinPath(folder, name), *bytes);
    return name;
}

bool EmbeddedDescriptionText(const QString &storedPath, const DescriptionFileStore &store, QString &text,
                             QString &errorText)
{
    text.clear();
    QByteArray bytes;
    bool found = false;
    if (!store.read(storedPath, bytes, found, errorText))
        return false;
    if (found)
        text = EmbeddedDescriptionOfBytes(bytes);
    return true;
}

QString EmbeddedDescriptionOfBytes(const QByteArray &bytes)
{
    QString text;
    AppendEmbeddedDescription(text, bytes);
    return text;
}

void AppendEmbeddedDescription(QString &out, const QByteArray &bytes)
{
    // The store's files are GB18030. Line breaks and tabs are dropped,
    // double quotes doubled: what DescriptionBytesForCsv gives with the
    // tabs taken out, in one pass into the line.
    thread_local QString decoded;
    // The decoder appends, and the buffer lives on between calls on a thread, so without this the
    // previous description would come out again.
    decoded.clear();
    AppendDecodedGb18030(decoded, bytes);
    const qsizetype start = out.size();
    // Room for every character doubled; what is left over is cut off.
    out.resize(start + 2 * decoded.size());
    // Taken after the resize, which may move the text. For a"b the room is 6 characters, 4 are
    // written (a""b) and the truncate below cuts the other 2.
    QChar *const first = out.data() + start;
    QChar *to = first;
    for (const QChar c : std::as_const(decoded)) {
        // This writes the first of the two quotes; the condition below lets the quote through once
        // more for the second.
        if (c == QLatin1Char('"'))
            *to++ = c;
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            *to++ = c;
    }
    out.truncate(start + (to - first));
}
