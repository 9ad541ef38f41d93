#include "core/settings/AppSettings.h"

#include "core/util/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <climits>

namespace {

// Longest text a read returns; longer values come back cut.
constexpr qsizetype kMaxTextLength = 2047;

enum class KeyType { Text, Integer, Boolean };

struct KeyDef
{
    int group;
    const char *section; // the section the key is written under
    const char *key;
    KeyType type;
    QString AppSettings::*text;
    int AppSettings::*integer;
    bool AppSettings::*boolean;
};

constexpr KeyDef textKey(int group, const char *section, const char *key, QString AppSettings::*field)
{
    return {group, section, key, KeyType::Text, field, nullptr, nullptr};
}
constexpr KeyDef intKey(int group, const char *section, const char *key, int AppSettings::*field)
{
    return {group, section, key, KeyType::Integer, nullptr, field, nullptr};
}
constexpr KeyDef boolKey(int group, const char *section, const char *key, bool AppSettings::*field)
{
    return {group, section, key, KeyType::Boolean, nullptr, nullptr, field};
}

// Every key in write order. Sections are matched without case, so "ExPORT"
// and "EXPORT" (and "ImPORT" and "IMPORT") are one section; the spelling only
// decides the header a new file gets, which is that of the first key written.
const KeyDef kKeys[] = {
    textKey(SettingsConnection, "ConnSet", "ConnString", &AppSettings::ConnString),
    textKey(SettingsConnection, "ConnSet", "ConnFile", &AppSettings::ConnFile),
    intKey(SettingsConnection, "ConnSet", "ConnSelect", &AppSettings::ConnSelect),

    intKey(SettingsExport, "ExPORT", "ExportPageIndex", &AppSettings::ExportPageIndex),
    intKey(SettingsExport, "ExPORT", "ExportDirPageIndex", &AppSettings::ExportDirPageIndex),
    textKey(SettingsExport, "EXPORT", "ExFilePath", &AppSettings::ExFilePath),
    textKey(SettingsExport, "EXPORT", "ExFileName", &AppSettings::ExFileName),
    intKey(SettingsExport, "EXPORT", "ExFormat", &AppSettings::ExFormat),
    boolKey(SettingsExport, "EXPORT", "ExDescDefine", &AppSettings::ExDescDefine),
    intKey(SettingsExport, "EXPORT", "ExRange", &AppSettings::ExRange),
    boolKey(SettingsExport, "EXPORT", "ExImageCheck", &AppSettings::ExImageCheck),
    intKey(SettingsExport, "EXPORT", "ExImageDir", &AppSettings::ExImageDir),
    textKey(SettingsExport, "EXPORT", "ExDirName", &AppSettings::ExDirName),
    textKey(SettingsExport, "EXPORT", "ExDir_SubPreDef", &AppSettings::ExDir_SubPreDef),
    textKey(SettingsExport, "EXPORT", "ExDir_SubSufDef", &AppSettings::ExDir_SubSufDef),
    textKey(SettingsExport, "EXPORT", "ExDir_ImageDir", &AppSettings::ExDir_ImageDir),
    intKey(SettingsExport, "EXPORT", "ExDir_Type", &AppSettings::ExDir_Type),
    boolKey(SettingsExport, "EXPORT", "ExDir_DescDefine", &AppSettings::ExDir_DescDefine),
    intKey(SettingsExport, "EXPORT", "ExDir_Range", &AppSettings::ExDir_Range),
    boolKey(SettingsExport, "EXPORT", "ExDir_ImageDirSame", &AppSettings::ExDir_ImageDirSame),
    boolKey(SettingsExport, "EXPORT", "ExDir_ImageDirFix", &AppSettings::ExDir_ImageDirFix),
    boolKey(SettingsExport, "EXPORT", "ExDir_ImageDirGiven", &AppSettings::ExDir_ImageDirGiven),
    boolKey(SettingsExport, "EXPORT", "ExDir_ImageCheck", &AppSettings::ExDir_ImageCheck),

    intKey(SettingsImport, "IMPORT", "ImportPageIndex", &AppSettings::ImportPageIndex),
    intKey(SettingsImport, "IMPORT", "ImportDirPageIndex", &AppSettings::ImportDirPageIndex),
    boolKey(SettingsImport, "IMPORT", "ImRepCat", &AppSettings::ImRepCat),
    intKey(SettingsImport, "IMPORT", "ImCatSel", &AppSettings::ImCatSel),
    textKey(SettingsImport, "IMPORT", "ImFileName", &AppSettings::ImFileName),
    boolKey(SettingsImport, "IMPORT", "ImImageCheck", &AppSettings::ImImageCheck),
    textKey(SettingsImport, "IMPORT", "ImImageDir", &AppSettings::ImImageDir),
    textKey(SettingsImport, "IMPORT", "ImDirName", &AppSettings::ImDirName),
    textKey(SettingsImport, "IMPORT", "ImDir_SubPreDef", &AppSettings::ImDir_SubPreDef),
    textKey(SettingsImport, "IMPORT", "ImDir_SubSufDef", &AppSettings::ImDir_SubSufDef),
    textKey(SettingsImport, "IMPORT", "ImDir_ImageDir", &AppSettings::ImDir_ImageDir),
    intKey(SettingsImport, "IMPORT", "ImDir_CatSel", &AppSettings::ImDir_CatSel),
    intKey(SettingsImport, "IMPORT", "ImDir_Range", &AppSettings::ImDir_Range),
    boolKey(SettingsImport, "IMPORT", "ImDir_CatRep", &AppSettings::ImDir_CatRep),
    boolKey(SettingsImport, "IMPORT", "ImDir_ImageDirSame", &AppSettings::ImDir_ImageDirSame),
    boolKey(SettingsImport, "IMPORT", "ImDir_ImageDirFix", &AppSettings::ImDir_ImageDirFix),
    boolKey(SettingsImport, "IMPORT", "ImDir_ImageDirGiven", &AppSettings::ImDir_ImageDirGiven),
    boolKey(SettingsImport, "IMPORT", "ImDir_ImageCheck", &AppSettings::ImDir_ImageCheck),
};

bool isKnownGroup(int group)
{
    return group == SettingsConnection || group == SettingsExport || group == SettingsImport;
}

// A number as the file holds it: decimal with an optional sign, or
// hexadecimal after "0x" (up to 32 bits, read as a signed integer). False
// for anything else, including a number too big for an integer.
bool parseInteger(const QString &text, int &value)
{
    const qsizetype n = text.size();
    if (n > 2 && text.at(0) == QLatin1Char('0')
        && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X'))) {
        quint64 hex = 0;
        for (qsizetype i = 2; i < n; ++i) {
            const char16_t c = text.at(i).unicode();
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            if (digit < 0)
                return false;
            hex = hex * 16 + quint64(digit);
            if (hex > 0xFFFFFFFFull)
                return false;
        }
        value = int(quint32(hex));
        return true;
    }

    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    qint64 number = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
        if (number > qint64(1) << 31)
            return false;
    }
    if (negative)
        number = -number;
    if (number > INT_MAX || number < INT_MIN)
        return false;
    value = int(number);
    return true;
}

// The settings file as lines. Lines the program does not change keep their
// exact bytes; a changed or added line is encoded anew.
class IniFile
{
public:
    // Reads the file; a missing or unreadable file reads as empty.
    // A missing file reads as an empty one; a file that is there but cannot
    // be read is a failure, so that nothing is taken for a default and no
    // later write drops what the file holds.
    bool read(const QString &path, QString &errorText)
    {
        QFile file(path);
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly)) {
            errorText = QStringLiteral("Unable to read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
            return false;
        }
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            return true;
        // A line feed is never part of a GB18030 character, so splitting the
        // bytes first is safe; '[', ']' and '=' may be, so lines are decoded
        // before they are looked at.
        const QList<QByteArray> rawLines = bytes.split('\n');
        const qsizetype count = bytes.endsWith('\n') ? rawLines.size() - 1 : rawLines.size();
        // New lines end like the file's first line.
        if (rawLines.size() > 1 && !rawLines.first().endsWith('\r'))
            m_lineBreak = QByteArrayLiteral("\n");
        m_lines.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            QByteArray raw = rawLines.at(i);
            if (raw.endsWith('\r'))
                raw.chop(1);
            Line line;
            line.raw = raw;
            parse(decode(raw), line);
            m_lines.append(line);
        }
        return true;
    }

    // The value of key in section; found is false when either is missing.
    // The first section and the first key of that name count.
    QString value(const QString &section, const QString &key, bool &found) const
    {
        found = false;
        const qsizetype header = findSection(section);
        if (header < 0)
            return QString();
        const qsizetype at = findKey(header, key);
        if (at < 0)
            return QString();
        found = true;
        return m_lines.at(at).value;
    }

    void setValue(const QString &section, const QString &key, const QString &value)
    {
        // A line break in a value would start a new line of the file, so
        // none is written.
        QString clean = value;
        clean.remove(QLatin1Char('\r'));
        clean.remove(QLatin1Char('\n'));

        Line keyLine;
        keyLine.kind = LineKind::Key;
        keyLine.name = key;
        keyLine.value = clean.trimmed();
        keyLine.raw = encode(key + QLatin1Char('=') + clean);

        const qsizetype header = findSection(section);
        if (header < 0) {
            if (!m_lines.isEmpty() && !m_lines.last().raw.trimmed().isEmpty())
                m_lines.append(Line());
            Line headerLine;
            headerLine.kind = LineKind::Section;
            headerLine.name = section;
            headerLine.raw = encode(QLatin1Char('[') + section + QLatin1Char(']'));
            m_lines.append(headerLine);
            m_lines.append(keyLine);
            return;
        }
        const qsizetype at = findKey(header, key);
        if (at >= 0) {
            m_lines[at] = keyLine;
            return;
        }
        // A new key goes after the last key of its section, so that blank
        // lines and comments before the next section stay with that section.
        qsizetype insertAt = header + 1;
        for (qsizetype i = header + 1; i < m_lines.size() && m_lines.at(i).kind != LineKind::Section; ++i) {
            if (m_lines.at(i).kind == LineKind::Key)
                insertAt = i + 1;
        }
        m_lines.insert(insertAt, keyLine);
    }

    QByteArray bytes() const
    {
        QByteArray out;
        for (const Line &line : m_lines)
            out += line.raw + m_lineBreak;
        return out;
    }

private:
    enum class LineKind { Other, Section, Key };
    struct Line
    {
        QByteArray raw; // without its line break
        LineKind kind = LineKind::Other;
        QString name;   // section or key name, trimmed
        QString value;  // key value, trimmed
    };

    static QString decode(const QByteArray &bytes)
    {
        QStringDecoder decoder("GB18030");
        return decoder.decode(bytes);
    }
    static QByteArray encode(const QString &text)
    {
        QStringEncoder encoder("GB18030");
        return encoder.encode(text);
    }

    static void parse(const QString &text, Line &line)
    {
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            line.kind = LineKind::Section;
            line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            return;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals < 0)
            return;
        line.kind = LineKind::Key;
        line.name = trimmed.left(equals).trimmed();
        line.value = trimmed.mid(equals + 1).trimmed();
    }

    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const Line &line = m_lines.at(i);
            if (line.kind == LineKind::Section && line.name.compare(section, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    qsizetype findKey(qsizetype header, const QString &key) const
    {
        for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
            const Line &line = m_lines.at(i);
            if (line.kind == LineKind::Section)
                break;
            if (line.kind == LineKind::Key && line.name.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QList<Line> m_lines;
    QByteArray m_lineBreak = QByteArrayLiteral("\r\n");
};

QString readText(const IniFile &ini, const KeyDef &def, const QString &fallback)
{
    bool found = false;
    QString text = ini.value(QLatin1String(def.section), QLatin1String(def.key), found);
    if (!found)
        return fallback;
    if (text.size() > kMaxTextLength) {
        text.truncate(kMaxTextLength);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

int readInteger(const IniFile &ini, const KeyDef &def, int fallback)
{
    int value = fallback;
    if (!parseInteger(readText(ini, def, QString()), value))
        return fallback;
    return value;
}

void loadGroup(const IniFile &ini, int group, AppSettings &record)
{
    const AppSettings defaults;
    for (const KeyDef &def : kKeys) {
        if (def.group != group)
            continue;
        switch (def.type) {
        case KeyType::Text:
            record.*def.text = readText(ini, def, defaults.*def.text);
            break;
        case KeyType::Integer:
            record.*def.integer = readInteger(ini, def, defaults.*def.integer);
            break;
        case KeyType::Boolean:
            record.*def.boolean = readInteger(ini, def, defaults.*def.boolean ? 1 : 0) != 0;
            break;
        }
    }
    if (group == SettingsImport) {
        // Any non-zero choice means "existing category".
        record.ImCatSel = record.ImCatSel != 0 ? 1 : 0;
        record.ImDir_CatSel = record.ImDir_CatSel != 0 ? 1 : 0;
    }
}

} // namespace

AppSettings &appSettings()
{
    static AppSettings record;
    return record;
}

QString SettingsFilePath(bool createFolder)
{
    if (createFolder)
        QDir().mkpath(DataFolder::settingsFolderPath());
    return DataFolder::settingsFilePath();
}

bool LoadSettings(SettingsGroup group, QString &errorText)
{
    errorText.clear();
    if (group != SettingsAll && !isKnownGroup(group))
        return true;
    // Each call reads the file anew, so a window always starts from what the
    // file holds when it opens.
    IniFile ini;
    if (!ini.read(SettingsFilePath(false), errorText))
        return false;
    if (group == SettingsAll) {
        for (const int each : {int(SettingsConnection), int(SettingsExport), int(SettingsImport)})
            loadGroup(ini, each, appSettings());
    } else {
        loadGroup(ini, group, appSettings());
    }
    return true;
}

bool LoadSettings(SettingsGroup group)
{
    QString errorText;
    return LoadSettings(group, errorText);
}

bool SaveSettings(SettingsGroup group, QString &errorText)
{
    errorText.clear();
    if (!isKnownGroup(group))
        return true;

    const QString path = SettingsFilePath(true);
    const QString failure = QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path));
    if (!QDir(DataFolder::settingsFolderPath()).exists()) {
        errorText = failure;
        return false;
    }

    IniFile ini;
    if (!ini.read(path, errorText))
        return false;
    const AppSettings &record = appSettings();
    for (const KeyDef &def : kKeys) {
        if (def.group != group)
            continue;
        QString text;
        switch (def.type) {
        case KeyType::Text:
            text = record.*def.text;
            break;
        case KeyType::Integer:
            text = QString::number(record.*def.integer);
            break;
        case KeyType::Boolean:
            text = record.*def.boolean ? QStringLiteral("1") : QStringLiteral("0");
            break;
        }
        ini.setValue(QLatin1String(def.section), QLatin1String(def.key), text);
    }

    // Written beside the old file and swapped in, so a failure part-way never
    // leaves a cut file; where the folder refuses new files, the file itself
    // is written over.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(ini.bytes()) < 0 || !file.commit()) {
        errorText = failure;
        return false;
    }
    return true;
}

bool SaveSettings(SettingsGroup group)
{
    QString errorText;
    return SaveSettings(group, errorText);
}
