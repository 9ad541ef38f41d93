/*
 * Decides whether a source file may be taken into an import, and brings description files into
 * GB18030. The source check compares paths after links are resolved; the checker class gives a
 * shortcut for plain files and hands other cases to the full check. Descriptions go through one
 * shared pair of steps, first finding the encoding and then converting in pieces, with the output
 * going either to a file or to a byte array. The two parts do not call each other, so a caller has
 * to check a source before copying it.
 */
#include "core/import/ImportedFiles.h"

#include "core/import/CsvTextSource.h"
#include "core/util/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <functional>

#include <sys/stat.h>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;

// Whether a file without a mark is UTF-8 holding more than ASCII.
bool isUtf8Text(QFile &file)
{
    CsvEncodingSniffer sniffer;
    bool beyondAscii = false;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kChunkBytes);
        if (chunk.isEmpty())
            break;
        for (const char c : chunk) {
            // char may be signed: without the cast, byte 0xE4 could read as -28 and never count as
            // beyond ASCII.
            if (static_cast<unsigned char>(c) >= 0x80) {
                beyondAscii = true;
                break;
            }
        }
        sniffer.feed(chunk);
        if (sniffer.result() != CsvEncoding::Utf8 && sniffer.result() != CsvEncoding::Gb18030)
            return false;
    }
    // Pure ASCII has the same bytes in GB18030, so it is reported as false and needs no
    // conversion.
    return beyondAscii && sniffer.result() == CsvEncoding::Utf8;
}

} // namespace

QString ResolvedFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, hence the fallback.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool LiesInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    // The trailing slash keeps siblings apart: without it /a/bc/x.jpg would count as inside /a/b.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return resolved.startsWith(prefix);
}

ImportSourceCheck CheckImportSource(const QString &path, const QStringList &allowedFolders)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return ImportSourceCheck::Missing;
    for (const QString &folder : allowedFolders) {
        if (LiesInside(path, folder))
            return ImportSourceCheck::Regular;
    }
    // Outside every allowed folder: taken only when no link led there.
    if (info.canonicalFilePath() == QDir::cleanPath(info.absoluteFilePath()))
        return ImportSourceCheck::Regular;
    return ImportSourceCheck::LinkedOutside;
}

ImportSourceChecker::ImportSourceChecker(const QStringList &allowedFolders) : m_allowedFolders(allowedFolders)
{
    for (const QString &folder : allowedFolders) {
        // An empty folder must be left out: with a slash added it would become "/", the start of
        // every absolute path.
        if (!folder.isEmpty())
            m_allowedPrefixes << (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    }
}

ImportSourceCheck ImportSourceChecker::check(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    struct stat info;
    // lstat looks at the link itself, not its target, so a link fails the regular-file test. A
    // slash at 0 or none at all leaves no folder part to look up.
    if (slash <= 0 || ::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return CheckImportSource(path, m_allowedFolders); // links, missing files and the like
    const QString folder = path.left(slash);
    auto it = m_resolvedFolders.constFind(folder);
    // The result is kept for the checker's lifetime, even when empty, so a folder created or
    // relinked later is not noticed.
    if (it == m_resolvedFolders.constEnd())
        it = m_resolvedFolders.insert(folder, QFileInfo(folder).canonicalFilePath());
    if (it->isEmpty())
        return CheckImportSource(path, m_allowedFolders);
    // A regular file, no link itself: it lies where its folder does.
    const QString resolved = *it + path.mid(slash);
    // With /data/in linked to /real, /data/in/p.jpg has become /real/p.jpg here and is compared in
    // that form.
    for (const QString &prefix : std::as_const(m_allowedPrefixes)) {
        if (resolved.startsWith(prefix))
            return ImportSourceCheck::Regular;
    }
    // Outside every allowed folder: taken only when no link led there.
    if (resolved == QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
        return ImportSourceCheck::Regular;
    return ImportSourceCheck::LinkedOutside;
}

namespace {

// Opens a description file and finds how it is encoded: Unknown for a file
// copied as it is; in is positioned after any byte-order mark.
bool openDescription(QFile &in, CsvEncoding &encoding)
{
    if (!QFileInfo(in.fileName()).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    int markLength = 0;
    // peek leaves the position at the start, so a file without a mark is examined from its first
    // byte.
    encoding = EncodingFromMark(in.peek(3), markLength);
    if (encoding == CsvEncoding::Unknown) {
        if (isUtf8Text(in))
            encoding = CsvEncoding::Utf8;
        // The UTF-8 test has read through the file, so the position must go back before any text
        // is read.
        in.seek(0);
    } else {
        in.seek(markLength);
    }
    return true;
}

// Feeds the text of in, encoded as encoding, to write in GB18030 piece by
// piece; false when reading or writing fails.
bool convertDescription(QFile &in, CsvEncoding encoding, const std::function<bool(const QByteArray &)> &write)
{
    // The decoders and the encoder live outside the loop because a character may be split between
    // two chunks; the first bytes wait in the decoder for the rest.
    Utf8Decoder utf8;
    Utf16Decoder utf16(encoding == CsvEncoding::Utf16BE);
    QStringEncoder gb18030("GB18030");
    bool ok = true;
    QString text;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(kChunkBytes);
        if (chunk.isEmpty())
            break;
        text.clear();
        if (encoding == CsvEncoding::Utf8)
            utf8.decode(chunk, text);
        else
            utf16.decode(chunk, text);
        // After the last chunk the decoder is told that no more bytes follow, so an incomplete
        // character at the end is dealt with before the final write.
        if (in.atEnd()) {
            if (encoding == CsvEncoding::Utf8)
                utf8.finish(text);
            else
                utf16.finish(text);
        }
        ok = write(gb18030.encode(text));
    }
    // A failed read can also end the loop with an empty chunk; only the device's error tells it
    // from the end of the file.
    return ok && in.error() == QFileDevice::NoError;
}

} // namespace

QString ImportDescriptionFile(const QString &source, const QString &destination)
{
    QFile in(source);
    CsvEncoding encoding = CsvEncoding::Unknown;
    if (!openDescription(in, encoding))
        return QString();
    if (encoding == CsvEncoding::Unknown) {
        in.close();
        return CopyFileReplacing(source, destination);
    }
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The folder is made only after a first open has failed, which spares the usual case the
        // extra work.
        QDir().mkpath(QFileInfo(destination).absolutePath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
    }
    bool ok = convertDescription(in, encoding,
                                 [&](const QByteArray &bytes) { return out.write(bytes) == bytes.size(); });
    out.close();
    // The output is removed rather than left cut short. Opening it has already emptied any earlier
    // file at destination, so that content does not come back.
    if (!ok || out.error() != QFileDevice::NoError) {
        out.remove();
        return QString();
    }
    return destination;
}

bool ImportedDescriptionBytes(const QString &source, QByteArray &bytes)
{
    bytes.clear();
    QFile in(source);
    CsvEncoding encoding = CsvEncoding::Unknown;
    if (!openDescription(in, encoding))
        return false;
    if (encoding == CsvEncoding::Unknown) {
        bytes = in.readAll();
        return in.error() == QFileDevice::NoError;
    }
    // Appending reports no failure, so false here comes from reading; bytes may then hold the part
    // converted so far.
    return convertDescription(in, encoding, [&](const QByteArray &piece) {
        bytes += piece;
        return true;
    });
}
