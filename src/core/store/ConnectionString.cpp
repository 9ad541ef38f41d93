/*
 * Connection texts are turned into something a Database can open: a file path taken from a
 * "key=value" string, possibly by way of a data-link file, or a PostgreSQL target taken from a
 * URL. TestConnection chooses between the two by the URL's scheme and opens the result, while
 * OpenSecondConnection opens a further connection from a path or URL already known.
 * StoreConnection keeps a process-wide override text and decides which connection text applies.
 */
#include "core/store/ConnectionString.h"

#include "core/store/Database.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QPair>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

// The text of a data-link file: UTF-16 with its byte-order mark, else UTF-8.
bool readLinkFile(const QString &path, QString &text, QString &errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = QStringLiteral("Cannot read the data link file '%1': %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    if (const auto detected = QStringConverter::encodingForData(bytes))
        encoding = *detected;
    QStringDecoder decoder(encoding);
    text = decoder.decode(bytes);
    // The decoder converts during the assignment above, so its error state means something only
    // after that.
    if (decoder.hasError()) {
        errorText = QStringLiteral("The data link file '%1' is not valid text.").arg(path);
        return false;
    }
    return true;
}

// Splits "key=value;key=value" into pairs; keys lower-cased and trimmed,
// values may be quoted with " or '.
QList<QPair<QString, QString>> connectionStringPairs(const QString &text)
{
    // Example: Data Source="a;b.db";Mode=Read gives ("data source", "a;b.db") and ("mode",
    // "Read"), because a semicolon inside quotes does not end the value.
    QList<QPair<QString, QString>> pairs;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        int j = eq + 1;
        while (j < n && text.at(j) == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
            const QChar quote = text.at(j);
            const int close = text.indexOf(quote, j + 1);
            // Without a closing quote the value runs to the end of the text. Whatever stands
            // between the closing quote and the next semicolon is skipped.
            const int end = close < 0 ? n : close;
            value = text.mid(j + 1, end - j - 1);
            const int semi = text.indexOf(QLatin1Char(';'), end);
            i = semi < 0 ? n : semi + 1;
        } else {
            const int semi = text.indexOf(QLatin1Char(';'), j);
            const int end = semi < 0 ? n : semi;
            value = text.mid(j, end - j).trimmed();
            i = end + 1;
        }
        pairs.append({key, value});
    }
    return pairs;
}

// The key must be given in lower case. The first of several equal keys wins, and a missing key
// gives the same empty result as an empty value.
QString pairValue(const QList<QPair<QString, QString>> &pairs, const QString &key)
{
    for (const auto &pair : pairs) {
        if (pair.first == key)
            return pair.second;
    }
    return QString();
}

} // namespace

bool DatabasePathOfConnectionString(const QString &connectionString, QString &path, QString &errorText)
{
    errorText.clear();
    path.clear();
    QString text = connectionString.trimmed();
    auto pairs = connectionStringPairs(text);
    const QString linkFile = pairValue(pairs, QStringLiteral("file name"));
    if (!linkFile.isEmpty()) {
        QString linkText;
        if (!readLinkFile(DataFolder::resolve(linkFile), linkText, errorText))
            return false;
        // The link file replaces the given string entirely, so a Data Source beside the file name
        // is not used. If no usable line follows, the text stays empty and the Data Source test
        // below fails.
        text.clear();
        const QStringList lines = linkText.split(QRegularExpression(QStringLiteral("[\r\n]+")));
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))
                || trimmed.startsWith(QLatin1Char('[')))
                continue;
            // Each usable line overwrites the one before, so the last line that is neither blank,
            // a ; comment nor a [section] header counts.
            text = trimmed;
        }
        pairs = connectionStringPairs(text);
    }
    const QString source = pairValue(pairs, QStringLiteral("data source"));
    if (source.isEmpty()) {
        errorText = QStringLiteral("The connection string names no Data Source.");
        return false;
    }
    path = DataFolder::resolve(source);
    return true;
}

bool IsPostgreSqlUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Fills target only as far as the checks get, so it is meaningful only when the result is true.
bool ParsePostgreSqlUrl(const QString &text, PostgreSqlTarget &target, QString &errorText)
{
    errorText.clear();
    target = PostgreSqlTarget();
    if (!IsPostgreSqlUrl(text)) {
        errorText = QCoreApplication::translate("ConnectionString", "不是 PostgreSQL 连接地址：") + text;
        return false;
    }
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        errorText = QCoreApplication::translate("ConnectionString", "PostgreSQL 连接地址有误：") + url.errorString();
        return false;
    }
    // Refused before any field of target is filled, and the message does not repeat the URL.
    if (!url.password().isEmpty()) {
        errorText = QCoreApplication::translate(
            "ConnectionString",
            "连接地址里不能写密码（它会被保存）：请用 PGPASSWORD、~/.pgpass 或对话框里的密码栏。");
        return false;
    }
    target.userName = url.userName();
    target.hostName = url.host();
    // -1 marks a URL without a port; PostgreSqlUrl leaves such a port out again.
    target.port = url.port(-1);
    // The path must be exactly one name: "/shop" becomes "shop", while "/", "/shop/x" or a query
    // or fragment after it is refused.
    QString name = url.path();
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || url.hasQuery() || url.hasFragment()) {
        errorText = QCoreApplication::translate("ConnectionString",
                                                "PostgreSQL 连接地址要写成 postgresql://用户@主机[:端口]/数据库名");
        return false;
    }
    target.databaseName = name;
    return true;
}

// Builds the text that ParsePostgreSqlUrl reads. User and database names are percent-encoded so
// that their characters cannot pass for separators: a user "a@b" is written "a%40b".
QString PostgreSqlUrl(const PostgreSqlTarget &target)
{
    QString text = QStringLiteral("postgresql://");
    if (!target.userName.isEmpty())
        text += QString::fromLatin1(QUrl::toPercentEncoding(target.userName)) + QLatin1Char('@');
    text += target.hostName;
    if (target.port > 0)
        text += QLatin1Char(':') + QString::number(target.port);
    return text + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(target.databaseName));
}

// Closes db first, so a text that cannot be parsed leaves it closed; on success it stays open on
// the tested store. The password is used for a server only.
bool TestConnection(Database &db, const QString &connectionString, QString &errorText, const QString &password)
{
    errorText.clear();
    db.close();
    if (IsPostgreSqlUrl(connectionString)) {
        PostgreSqlTarget target;
        if (!ParsePostgreSqlUrl(connectionString, target, errorText))
            return false;
        return db.openPostgreSql(target, password, errorText);
    }
    QString path;
    if (!DatabasePathOfConnectionString(connectionString, path, errorText))
        return false;
    return db.open(path, errorText);
}

// A file path takes precedence over the server URL, and with both empty the result is false. The
// server is tried with an empty password, and the reason for a failure is not passed on.
bool OpenSecondConnection(const QString &path, const QString &serverUrl, Database &workerDb)
{
    QString openError;
    if (!path.isEmpty())
        return workerDb.open(path, openError);
    PostgreSqlTarget target;
    return !serverUrl.isEmpty() && ParsePostgreSqlUrl(serverUrl, target, openError)
        && workerDb.openPostgreSql(target, QString(), openError);
}

namespace StoreConnection {

namespace {
// Handing out a reference to one static string lets the three functions below share it, and it is
// created at first use.
QString &overrideText()
{
    static QString text;
    return text;
}
} // namespace

void setOverride(const QString &connectionText)
{
    overrideText() = connectionText;
}

void clearOverride()
{
    overrideText().clear();
}

// The override text comes first. Without one, an override folder in the data folder inputs gives
// an empty result and keeps the environment variable from being read. An empty override counts as
// none.
QString current()
{
    if (!overrideText().isEmpty())
        return overrideText();
    if (!DataFolder::currentInputs().overrideFolder.isEmpty())
        return QString();
    return qEnvironmentVariable("FERRYMARK_DATABASE").trimmed();
}

} // namespace StoreConnection
