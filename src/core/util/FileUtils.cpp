/*
 * Helpers for moving listing data between CSV files and the data folder: path text, picture
 * copies, description files and the splitting of quoted fields. The path functions work on text
 * alone and take both '/' and '\' as separators; the copy and description functions build on them
 * and touch the disk. Pictures go through CopyPictureList, which checks each name and lets
 * CopyFileReplacing do the work. Descriptions are written by SaveDescriptionFile with doubled
 * quotes made single and read back by ReadDescriptionForCsv with quotes doubled again. Both use a
 * GB18030 converter kept per thread, which has to be reset after each text.
 */
#include "core/util/FileUtils.h"

#include "core/util/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUuid>

#include <sys/stat.h>

#include <cstring>

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Gives -1 when there is no separator. Callers rely on that: adding 1 gives 0, so FileNamePart
// returns the whole text and FolderPart returns nothing.
qsizetype lastSeparator(QStringView path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path[i]))
            return i;
    }
    return -1;
}

QChar asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
}

bool endsWithHtmlExt(QStringView text, qsizetype &stemLength)
{
    // ".htm" or ".html", letters without case.
    static const char16_t html[] = u".html";
    // One literal serves both lengths, since its first four characters are ".htm". For "a.HTML"
    // the five-character tail matches and the stem length is 6 - 5 = 1.
    for (const qsizetype len : {qsizetype(5), qsizetype(4)}) {
        if (text.size() < len)
            continue;
        const QStringView tail = text.right(len);
        bool same = true;
        for (qsizetype i = 0; i < len && same; ++i)
            same = asciiLower(tail[i]) == QChar(html[i]);
        if (same) {
            stemLength = text.size() - len;
            return true;
        }
    }
    return false;
}

// The characters a name inside a description reference may not hold.
bool isForbiddenNameChar(QChar c)
{
    switch (c.unicode()) {
    case u'\\': case u'/': case u'?': case u':': case u'*': case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        return false;
    }
}

// Backslash- (or slash-) separated names, each at least one character long and
// free of the forbidden characters; an empty run counts too.
bool isPathRun(QStringView run, QChar separator)
{
    qsizetype i = 0;
    while (i < run.size()) {
        if (run[i] != separator)
            return false;
        ++i;
        const qsizetype start = i;
        while (i < run.size() && !isForbiddenNameChar(run[i]))
            ++i;
        if (i == start)
            return false;
    }
    return true;
}

QStringEncoder &gb18030Encoder()
{
    // A converter carries state from one call to the next, so threads must not share one. Building
    // it once per thread saves looking up the codec for each file.
    thread_local QStringEncoder encoder("GB18030");
    return encoder;
}

QStringDecoder &gb18030Decoder()
{
    thread_local QStringDecoder decoder("GB18030");
    return decoder;
}

} // namespace

QString BuildProgressCaption(bool import)
{
    QString caption = QStringLiteral("正在");
    caption += import ? QStringLiteral("导入") : QStringLiteral("导出");
    caption += QStringLiteral("数据...");
    return caption;
}

// The path comes back whether or not the folder could be made; a failure shows only when a file in
// it is opened.
QString EnsureSubfolder(const QString &folder, const QString &name)
{
    const QString path = JoinPath(folder, name);
    QDir().mkpath(path);
    return path;
}

// Makes the folder as well as naming it: out/list.csv creates and returns out/list. A path without
// a dot is itself taken as the folder.
QString FolderFromFilePath(const QString &filePath)
{
    const qsizetype dot = filePath.lastIndexOf(QLatin1Char('.'));
    const QString folder = dot < 0 ? filePath : filePath.left(dot);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

QString StripFileExt(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString FileExtOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder name: in a.b/c the dot is at 1 and the
    // separator at 3, so there is no extension. Otherwise the result includes the dot.
    if (dot < 0 || dot < lastSeparator(fileName))
        return QString();
    return fileName.mid(dot);
}

// ext must be given with its dot, as FileExtOf returns it; an empty ext asks whether the name has
// none.
bool HasFileExt(const QString &fileName, const QString &ext)
{
    return FileExtOf(fileName).compare(ext, Qt::CaseInsensitive) == 0;
}

QString FileNamePart(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString FolderPart(const QString &path)
{
    return path.left(lastSeparator(path) + 1);
}

QString JoinPath(const QString &folder, const QString &name)
{
    // Without this an empty folder would turn a relative name into a path at the root.
    if (folder.isEmpty())
        return name;
    if (isSeparator(folder.back()))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The affix comes first and the text second, here and in the three functions below; swapped
// arguments would still compile.
bool StartsWithText(const QString &affix, const QString &text)
{
    return text.startsWith(affix, Qt::CaseSensitive);
}

bool EndsWithText(const QString &affix, const QString &text)
{
    return text.endsWith(affix, Qt::CaseSensitive);
}

QString RemovePrefix(const QString &affix, const QString &text)
{
    return StartsWithText(affix, text) ? text.mid(affix.size()) : text;
}

QString RemoveSuffix(const QString &affix, const QString &text)
{
    return EndsWithText(affix, text) ? text.left(text.size() - affix.size()) : text;
}

// In the default mode the folder is named after the CSV file. An export gets the joined path with
// csvName as it is, and nothing is created; an import drops the extension and creates the folder
// through FolderFromFilePath. The other two modes only name a folder.
QString PictureFolderFor(PictureFolderMode mode, const QString &csvFolder, const QString &givenFolder,
                         bool forExport, const QString &csvName)
{
    switch (mode) {
    case PictureFolderImages:
        return JoinPath(csvFolder, QStringLiteral("images"));
    case PictureFolderGiven:
        return givenFolder;
    default:
        if (forExport)
            return JoinPath(csvFolder, csvName);
        return FolderFromFilePath(JoinPath(csvFolder, csvName));
    }
}

QString PictureStoreFolder()
{
    const QString folder = DataFolder::pictureStorePath();
    QDir().mkpath(folder);
    return folder;
}

QString DescriptionStoreFolder()
{
    const QString folder = DataFolder::descriptionStorePath();
    QDir().mkpath(folder);
    return folder;
}

// Accepts a plain name that stays in the folder it is joined to: no separator, colon or null
// character. Two dots in a row are refused anywhere, so a..b fails as well.
bool IsSafeFileName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    }
    return !name.contains(u"..");
}

namespace {

// Whether the file at path holds exactly the bytes still to be read from in
// (which is left at its start again).
bool sameContent(QFile &in, const QString &path)
{
    QFile other(path);
    if (!other.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    char a[16384];
    char b[16384];
    bool same = true;
    for (;;) {
        const qint64 got = in.read(a, sizeof a);
        // The second file is asked for just as many bytes as the first one gave, so a short read
        // there counts as a difference, as does a read error in either file.
        if (got < 0 || other.read(b, got) != got || std::memcmp(a, b, size_t(got)) != 0) {
            same = false;
            break;
        }
        if (got == 0)
            break;
    }
    char extra;
    // Both may agree up to the end of in while the other file goes on; one more readable byte
    // shows that.
    same = same && other.read(&extra, 1) == 0;
    // The caller copies from this same open file after a mismatch, and would otherwise start in
    // the middle or at the end.
    in.seek(0);
    return same;
}

} // namespace

// Returns the destination when it holds the source's content afterwards, including when nothing
// had to be written, and an empty string on failure. No error text is given.
QString CopyFileReplacing(const QString &source, const QString &destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return QString();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    // Asked of the open handle rather than the path, so the type, size and identity are those of
    // the file being read. Folders, pipes and devices are turned away.
    struct stat from;
    if (::fstat(in.handle(), &from) != 0 || !S_ISREG(from.st_mode))
        return QString();
    struct stat to;
    // Follows symbolic links, so a destination that is a link to the source, or a hard link of it,
    // has the same device and inode and is recognised below as the same file.
    const bool exists = ::stat(QFile::encodeName(destination).constData(), &to) == 0;
    // Copying a file onto itself leaves it as it is.
    if (exists && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
        return destination;
    // A file that holds the same bytes already is left as it is: exporting
    // into the same folder again writes nothing that has not changed.
    if (exists && S_ISREG(to.st_mode) && to.st_size == from.st_size && sameContent(in, destination))
        return destination;
    // Written in place, no temporary file, rename or sync per copy. An
    // existing file is overwritten and then cut to the new length: emptying
    // it first, or replacing it by a new file, makes the file system flush or
    // journal every one of them, which turns a re-export of many files into
    // minutes. The folder is made, or a file that cannot be opened for
    // writing removed, only when the first open fails.
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (exists) {
            // Removing needs write access to the folder, not to the file, so a read-only
            // destination can still be replaced.
            if (!QFile::remove(destination))
                return QString();
        } else if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
            return QString();
        }
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QString();
    }
    char chunk[65536];
    qint64 total = 0;
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got == 0)
            break;
        // A failed read or a short write removes the partly written destination, so that it is not
        // taken for a finished picture.
        if (got < 0 || out.write(chunk, got) != got) {
            out.close();
            out.remove();
            return QString();
        }
        total += got;
    }
    if (out.size() != total && !out.resize(total)) {
        out.close();
        out.remove();
        return QString();
    }
    out.close();
    // Looked at after close(), because closing can itself report an error.
    if (out.error() != QFileDevice::NoError) {
        out.remove();
        return QString();
    }
    return destination;
}

// Copies the pictures named one per line, without extension, and returns the destination of the
// last one that succeeded. It is empty when none did or the destination folder cannot be made. A
// refused name or failed copy is passed over.
QString CopyPictureList(const QString &names, const QString &sourceFolder,
                        const QString &destinationFolder, PictureCopyDirection direction)
{
    QString result;
    if (!QDir().mkpath(destinationFolder))
        return result;
    qsizetype start = 0;
    // With <=, an empty list or a closing line break yields one more, empty name, which
    // IsSafeFileName refuses.
    while (start <= names.size()) {
        qsizetype end = start;
        while (end < names.size() && names[end] != QLatin1Char('\r') && names[end] != QLatin1Char('\n'))
            ++end;
        const QString name = names.mid(start, end - start);
        // CR LF counts as one break. In "a\r\nb" the first name ends at 1, end moves on to 2 and
        // the next name starts at 3; a lone CR or LF also ends a name.
        if (end < names.size() && names[end] == QLatin1Char('\r') && end + 1 < names.size()
            && names[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
        if (!IsSafeFileName(name))
            continue;
        QString source;
        QString destination;
        // Only the extension changes, the bytes are copied as they are. Towards the store .tbi
        // becomes .jpg; the other way .jpg is preferred, .gif is tried when there is none, and
        // both become .tbi.
        if (direction == PicturesToStore) {
            source = JoinPath(sourceFolder, name + QStringLiteral(".tbi"));
            destination = JoinPath(destinationFolder, name + QStringLiteral(".jpg"));
        } else {
            source = JoinPath(sourceFolder, name + QStringLiteral(".jpg"));
            if (!QFileInfo::exists(source))
                source = JoinPath(sourceFolder, name + QStringLiteral(".gif"));
            destination = JoinPath(destinationFolder, name + QStringLiteral(".tbi"));
        }
        const QString copied = CopyFileReplacing(source, destination);
        if (!copied.isEmpty())
            result = copied;
    }
    return result;
}

QString MakeUniqueDescPath(const QString &fileName)
{
    const QString store = DescriptionStoreFolder();
    QString name = fileName;
    QString candidate = JoinPath(store, name);
    for (int i = 0; QFileInfo::exists(candidate); ++i) {
        // The number goes onto the name already extended, not onto fileName, and the right side
        // reads the old name in full before it is replaced.
        name = StripFileExt(name) + QString::number(i) + FileExtOf(name);
        candidate = JoinPath(store, name);
    }
    return candidate;
}

// Returns the path of the new file in the store, or an empty string with errorText filled.
QString SaveDescriptionFile(const QString &text, QString &errorText)
{
    errorText.clear();
    const QString store = DataFolder::descriptionStorePath();
    const QUuid uuid = QUuid::createUuid();
    QString base = uuid.isNull()
        ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))
        : uuid.toString(QUuid::WithBraces).toUpper();

    QString body = text;
    // Pairs are taken left to right and the result is not searched again: four quotes become two,
    // three become two.
    body.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    body += QStringLiteral("\r\n");
    // GB18030 holds every character; a broken one (a lone surrogate from a
    // damaged file) is written as a replacement character, not refused.
    QStringEncoder &encoder = gb18030Encoder();
    const QByteArray bytes = encoder.encode(body);
    // The encoder outlives this call, so anything left over from this text must not reach the next
    // one.
    encoder.resetState();

    // NewOnly makes taking a free name and creating the file one step. The
    // store is made when the first file cannot be created.
    QFile file;
    bool storeMade = false;
    // A failed open has three outcomes. If the store is missing it is made, once only, so that a
    // store that cannot be made does not loop forever. If the file still does not exist, the error
    // is real and is reported. Otherwise the name is taken and digits are added: X, X0, X01.
    for (int suffix = 0;;) {
        file.setFileName(JoinPath(store, base + QStringLiteral(".htm")));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!storeMade && !QFileInfo(store).isDir()) {
            storeMade = true;
            QDir().mkpath(store);
            continue;
        }
        if (!file.exists()) {
            errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(file.fileName());
            return QString();
        }
        base += QString::number(suffix++);
    }
    if (file.write(bytes) != bytes.size()) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(file.fileName());
        file.close();
        return QString();
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(file.fileName());
        return QString();
    }
    return file.fileName();
}

QString ReadDescriptionForCsv(const QString &path, QString &errorText)
{
    errorText.clear();
    // No file means no description, not a failure. Callers must look at errorText to tell this
    // empty result from a read error.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path);
        return QString();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorText = file.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path);
        return QString();
    }
    QStringDecoder &decoder = gb18030Decoder();
    const QString text = decoder.decode(bytes);
    decoder.resetState();

    QString result;
    // Leaves a sixteenth more room for doubled quotes; a text with more of them just makes the
    // string grow.
    result.reserve(text.size() + text.size() / 16);
    // Line breaks vanish without a space in their place: a"b, CR LF, c comes out as a""bc. The
    // enclosing quotes of the cell are not added here.
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('"'))
            result += c;
        result += c;
    }
    return result;
}

// C:\d\a.htm and /d/a.html give 1 and a.htm gives 2. C:/d/a.htm gives 0, because a drive path
// needs backslashes and a bare name may hold neither colon nor slash.
int ClassifyDescPath(QStringView text)
{
    qsizetype stem = 0;
    if (!endsWithHtmlExt(text, stem))
        return 0;
    const QStringView head = text.left(stem);
    // A drive letter, a colon, backslash-separated names.
    if (head.size() >= 2 && head[0].unicode() < 128 && head[0].isLetter() && head[1] == QLatin1Char(':')
        && isPathRun(head.mid(2), QLatin1Char('\\')))
        return 1;
    // A POSIX absolute path: slash-separated names.
    if (!head.isEmpty() && head[0] == QLatin1Char('/') && isPathRun(head, QLatin1Char('/')))
        return 1;
    for (const QChar c : head) {
        if (isForbiddenNameChar(c))
            return 0;
    }
    return 2;
}

// Takes at most one quote from each end, each on its own, so an unmatched one goes too. Doubled
// quotes inside stay doubled. The emptiness is tested again because a field of a single quote is
// empty after the first step.
QStringView UnquoteField(QStringView field)
{
    if (!field.isEmpty() && field.front() == QLatin1Char('"'))
        field = field.mid(1);
    if (!field.isEmpty() && field.back() == QLatin1Char('"'))
        field.chop(1);
    return field;
}

// Returns the index just past the first tab outside quotes, which is also the field's length with
// its tab; 0 means there is none. A doubled quote flips the state twice and so changes nothing.
qsizetype FindFieldEndTab(QStringView text)
{
    bool inQuotes = false;
    const QChar *data = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (c == u'\t' && !inQuotes)
            return i + 1;
    }
    return 0;
}

// Returns the separator's position counted from 1, so that 0 can mean not found: "::" in ab::c
// gives 3. An empty separator is never found.
qsizetype FindSeparatorOutsideQuotes(QStringView text, QStringView separator)
{
    if (separator.isEmpty())
        return 0;
    bool inQuotes = false;
    const qsizetype n = text.size();
    const qsizetype m = separator.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + m <= n && text.mid(i, m) == separator) {
            if (!inQuotes)
                return i + 1;
            // A separator inside quotes is skipped whole, but the quotes it contains still count.
            // For "," with its quotes, two flips leave the state as it was; an odd number would
            // change it.
            for (qsizetype k = 0; k < m; ++k) {
                if (separator[k] == QLatin1Char('"'))
                    inQuotes = !inQuotes;
            }
            i += m;
            continue;
        }
        if (text[i] == QLatin1Char('"'))
            inQuotes = !inQuotes;
        ++i;
    }
    return 0;
}
