// The command line on both engines: the same steps against a data folder and
// against a PostgreSQL store write the same files, and a shop moved to a
// server and back exports what it exported before. Runs with a test server
// only (tests/TestServer.h).

#include "ImportFixtures.h"
#include "TestServer.h"
#include "cli/Cli.h"
#include "core/store/ConnectionString.h"
#include "core/util/DataFolder.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using FileMap = QMap<QString, QByteArray>;

// Every file under folder by its path relative to it.
FileMap filesUnder(const QString &folder)
{
    FileMap files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), fixture::readBytes(path));
    }
    return files;
}

// The lines of an exported UTF-16LE file after its byte-order mark, header first, rows sorted.
QStringList headerAndSortedRows(const QByteArray &bytes)
{
    const QByteArray body = bytes.mid(2);
    QStringList lines = QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData()), body.size() / 2)
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return lines;
    const QString header = lines.takeFirst();
    lines.sort();
    return QStringList{header} + lines;
}

// Every import names its description files after new GUIDs: two stores
// filled by the same steps differ in those names alone.
QString withoutGuids(QString text)
{
    static const QRegularExpression guid(QStringLiteral("\\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\\}"));
    return text.replace(guid, QStringLiteral("{GUID}"));
}

// The files an export wrote, one entry each: the path, then the content
// (CSV files as text, other files in hex), description file GUIDs made
// alike; the rows of the Paipai file sorted. Entries sorted.
QStringList comparableExport(const QString &folder)
{
    QStringList entries;
    const FileMap files = filesUnder(folder);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        QString content;
        if (it.key().endsWith(QLatin1String(".csv"))) {
            const QByteArray body = it.value().mid(2);
            content = withoutGuids(QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData()), body.size() / 2));
            if (it.key() == QLatin1String("paipai.csv"))
                content = headerAndSortedRows(it.value()).join(QLatin1Char('\n'));
            content = withoutGuids(content);
        } else {
            content = QString::fromLatin1(it.value().toHex());
        }
        entries << withoutGuids(it.key()) + QStringLiteral(" : ") + content;
    }
    entries.sort();
    return entries;
}

// "NAME\tCOUNT" lines of a migrate report.
QMap<QString, qint64> reportedCounts(const QString &out)
{
    QMap<QString, qint64> counts;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 2)
            counts.insert(fields.at(0), fields.at(1).toLongLong());
    }
    return counts;
}

} // namespace

class TestEngines : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_inputs;

    int run(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
    {
        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        const int status = RunCli(args, outStream, errStream);
        DataFolder::clearOverride();
        StoreConnection::clearOverride();
        if (out)
            *out = outText;
        if (err)
            *err = errText;
        return status;
    }

    QString input(const QString &name) const { return m_inputs.filePath(name); }

    // Assistant files of every kind, with pictures and description files
    // beside them, and a folder tree for a folder import.
    void writeInputs()
    {
        using namespace fixture;
        QVERIFY(m_inputs.isValid());
        const QString pictures = QStringLiteral("pic1:0:0:|;pic2:0:1:|;");
        QString tb4 = taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        for (int i = 1; i <= 3; ++i) {
            tb4 += row(taobao4Header(),
                       {{QStringLiteral("宝贝名称"), QStringLiteral("\"春装外套 %1\"").arg(i)},
                        {QStringLiteral("宝贝价格"), QStringLiteral("%1.50").arg(20 + i)},
                        {QStringLiteral("宝贝数量"), QString::number(i * 7)},
                        {QStringLiteral("宝贝描述"), QStringLiteral("\"<p>外套 %1 的描述</p>\"").arg(i)},
                        {QStringLiteral("新图片"), i == 1 ? pictures : QString()},
                        {QStringLiteral("商家编码"), QStringLiteral("\"WT-%1\"").arg(i)}})
                + QStringLiteral("\r\n");
        }
        writeCsv(input(QStringLiteral("tb4.csv")), tb4);
        writeBytes(input(QStringLiteral("tb4/pic1.tbi")), QByteArray("first picture\xff\x00", 15));
        writeBytes(input(QStringLiteral("tb4/pic2.tbi")), QByteArray("second picture"));

        QFile sample(QStringLiteral(FERRYMARK_SOURCE_ROOT "/docs/sample/sample_taobao.csv"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        writeBytes(input(QStringLiteral("sample.csv")), sample.readAll());

        // The export fixtures are files of each kind as the writer makes them.
        for (const char *name : {"tb5", "paipai"}) {
            QFile text(QStringLiteral(FERRYMARK_TEST_DATA "/export/expected_%1.txt").arg(QLatin1String(name)));
            QVERIFY(text.open(QIODevice::ReadOnly));
            writeCsv(input(QLatin1String(name) + QStringLiteral(".csv")), QString::fromUtf8(text.readAll()));
        }
        writeBytes(input(QStringLiteral("paipai/p1.jpg")), QByteArray("paipai picture"));
        writeBytes(input(QStringLiteral("paipai/d1.htm")), QStringLiteral("<p>拍拍描述</p>\r\n").toUtf8());

        QString folderRows = taobao4Header().join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        folderRows += row(taobao4Header(), {{QStringLiteral("宝贝名称"), QStringLiteral("\"围巾\"")},
                                            {QStringLiteral("宝贝价格"), QStringLiteral("0.30")}})
            + QStringLiteral("\r\n");
        writeCsv(input(QStringLiteral("tree/A.csv")), folderRows);
        writeCsv(input(QStringLiteral("tree/B/C.csv")), folderRows);

        // A description file that an older store named by its absolute path.
        writeBytes(input(QStringLiteral("elsewhere/old.htm")), QStringLiteral("<p>旧描述</p>\r\n").toLocal8Bit());
    }

    // Imports every input, edits prices and titles of the first file's
    // category, and exports all categories in the four layouts into out
    // (Paipai with its description files).
    void fillAndExport(const QStringList &store, const QString &out)
    {
        QString reply, err;
        const QStringList imports[] = {
            {QStringLiteral("import"), input(QStringLiteral("tb4.csv")), QStringLiteral("--kind"), QStringLiteral("taobao")},
            {QStringLiteral("import"), input(QStringLiteral("sample.csv")), QStringLiteral("--kind"), QStringLiteral("taobao")},
            {QStringLiteral("import"), input(QStringLiteral("tb5.csv")), QStringLiteral("--kind"), QStringLiteral("taobao")},
            {QStringLiteral("import"), input(QStringLiteral("paipai.csv")), QStringLiteral("--kind"), QStringLiteral("paipai")},
            {QStringLiteral("import-dir"), input(QStringLiteral("tree")), QStringLiteral("--kind"), QStringLiteral("taobao")},
        };
        QString firstCategory;
        for (const QStringList &step : imports) {
            QCOMPARE(run(store + step, &reply, &err), 0);
            if (firstCategory.isEmpty())
                firstCategory = QRegularExpression(QStringLiteral("分类 (\\d+)")).match(reply).captured(1);
        }
        QVERIFY2(!firstCategory.isEmpty(), qPrintable(reply));
        QCOMPARE(run(store + QStringList{QStringLiteral("bulk-edit"), QStringLiteral("--category"), firstCategory,
                                         QStringLiteral("--price"), QStringLiteral("*110%,round=.9"),
                                         QStringLiteral("--title-suffix"), QStringLiteral(" 新款")},
                     &reply, &err),
                 0);
        const char *const formats[] = {"tb4", "tb5", "paipai", "general"};
        for (const char *format : formats) {
            QStringList step = {QStringLiteral("export"), out + QLatin1Char('/') + QLatin1String(format) + QStringLiteral(".csv"),
                                QStringLiteral("--format"), QLatin1String(format), QStringLiteral("--category"),
                                QStringLiteral("0")};
            QCOMPARE(run(store + step, &reply, &err), 0);
        }
    }

    // Runs SQL on a data folder's database file.
    static void changeFolderStore(const QString &dataFolder, const QStringList &statements)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("folder-store"));
            db.setDatabaseName(dataFolder + QStringLiteral("/DB2.MDB"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const QString &statement : statements)
                QVERIFY2(q.exec(statement), qPrintable(statement));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("folder-store"));
    }

    static QVariant folderStoreValue(const QString &dataFolder, const QString &sql)
    {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("folder-store"));
            db.setDatabaseName(dataFolder + QStringLiteral("/DB2.MDB"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    value = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("folder-store"));
        return value;
    }

    // The listing ids the listings command prints.
    QList<qint64> listingIds(const QStringList &store)
    {
        QString out;
        if (run(store + QStringList{QStringLiteral("listings")}, &out) != 0)
            return {};
        QList<qint64> ids;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ids << line.section(QLatin1Char('\t'), 0, 0).toLongLong();
        return ids;
    }

private slots:
    void initTestCase()
    {
        FERRYMARK_SKIP_WITHOUT_TEST_SERVER();
        if (!TestServer::wanted())
            QSKIP("These checks compare the two engines: they run in the PostgreSQL run only.");
        writeInputs();
    }

    // Imports of every kind, a folder import, a bulk edit and the four
    // exports: the Taobao and general files are the same bytes on both
    // engines, pictures and description files too; Paipai has the same rows
    // (naming description files by the GUIDs each import makes anew).
    void sameStepsWriteSameFiles()
    {
        TestServer::ScratchDatabase server;
        QVERIFY2(!server.url().isEmpty(), qPrintable(server.error()));
        QTemporaryDir dir;
        const QString onFile = dir.filePath(QStringLiteral("file-out"));
        const QString onServer = dir.filePath(QStringLiteral("server-out"));
        fillAndExport({QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("file-data"))}, onFile);
        fillAndExport({QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("server-data")), QStringLiteral("--database"),
                       server.url()},
                      onServer);

        const FileMap expected = filesUnder(onFile);
        for (const char *name : {"tb4.csv", "tb5.csv", "general.csv", "paipai.csv", "tb4/pic1.tbi", "paipai/p1.jpg"})
            QVERIFY2(expected.contains(QLatin1String(name)), name);
        // The Taobao and general files byte for byte (their descriptions
        // are inline).
        const FileMap actual = filesUnder(onServer);
        for (const char *name : {"tb4.csv", "tb5.csv", "general.csv"})
            QVERIFY2(actual.value(QLatin1String(name)) == expected.value(QLatin1String(name)), name);
        QCOMPARE(comparableExport(onServer), comparableExport(onFile));
    }

    // A data folder moved to a server and back into a new data folder
    // exports byte for byte what it exported before. Description cells that
    // named files outside the store come back naming copies inside it; later
    // imports on either side get keys of their own.
    void migrateToServerAndBack()
    {
        TestServer::ScratchDatabase server;
        QVERIFY2(!server.url().isEmpty(), qPrintable(server.error()));
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original"));
        const QString restored = dir.filePath(QStringLiteral("restored"));
        const QStringList originalStore = {QStringLiteral("--data-dir"), original};
        const QStringList restoredStore = {QStringLiteral("--data-dir"), restored};
        const QStringList serverStore = {QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("client")),
                                         QStringLiteral("--database"), server.url()};
        fillAndExport(originalStore, dir.filePath(QStringLiteral("scratch")));
        // Two listings as an older store kept them: an absolute path to an
        // existing file outside the store, and one to a file that is gone.
        const QString oldFile = input(QStringLiteral("elsewhere/old.htm"));
        changeFolderStore(original, {QStringLiteral("UPDATE BaseData SET 商品描述='%1' WHERE bID=1").arg(oldFile),
                                     QStringLiteral("UPDATE BaseData SET 商品描述='/gone/missing.htm' WHERE bID=2")});
        // A file list of an earlier run longer than a batch of a table
        // without a key.
        changeFolderStore(original, {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                                    "WHERE i<4500) INSERT INTO ImportRunFile SELECT 'earlier', "
                                                    "'desc/e' || i || '.htm' FROM n")});
        const QString before = dir.filePath(QStringLiteral("before"));
        for (const char *format : {"tb4", "tb5", "paipai", "general"}) {
            QCOMPARE(run(originalStore + QStringList{QStringLiteral("export"), before + QLatin1Char('/') + QLatin1String(format)
                                                         + QStringLiteral(".csv"),
                                                     QStringLiteral("--format"), QLatin1String(format),
                                                     QStringLiteral("--desc-files")}),
                     0);
        }

        QString out, err;
        QVERIFY2(run(originalStore + QStringList{QStringLiteral("migrate"), QStringLiteral("--to"), server.url()}, &out, &err) == 0,
                 qPrintable(err));
        const QMap<QString, qint64> counts = reportedCounts(out);
        for (const char *table : {"Category", "BaseData", "BabyData", "PPData", "DataType", "ImportRun"}) {
            const qint64 stored = folderStoreValue(original, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table))
                                      .toLongLong();
            QVERIFY2(stored > 0, table);
            QCOMPARE(counts.value(QLatin1String(table), -1), stored);
        }
        QCOMPARE(counts.value(QStringLiteral("images/"), -1), qint64(QDir(original + QStringLiteral("/images")).count() - 2));
        // The adopted file joins the store's own description files.
        QCOMPARE(counts.value(QStringLiteral("desc/"), -1), qint64(QDir(original + QStringLiteral("/desc")).count() - 2 + 1));
        QVERIFY2(err.contains(QStringLiteral("/gone/missing.htm")), qPrintable(err));

        // A second copy into the filled store is refused, and so is a copy
        // back into a data folder that holds a shop.
        QCOMPARE(run(originalStore + QStringList{QStringLiteral("migrate"), QStringLiteral("--to"), server.url()}, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("只能迁移到空的数据库")), qPrintable(err));
        QCOMPARE(run(originalStore + QStringList{QStringLiteral("migrate"), QStringLiteral("--from"), server.url()}, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("只能迁移到空的数据文件夹")), qPrintable(err));

        QVERIFY2(run(restoredStore + QStringList{QStringLiteral("migrate"), QStringLiteral("--from"), server.url()}, &out, &err) == 0,
                 qPrintable(err));
        QCOMPARE(reportedCounts(out).value(QStringLiteral("BaseData")), counts.value(QStringLiteral("BaseData")));
        QVERIFY(counts.value(QStringLiteral("ImportRunFile")) > 4500);
        QCOMPARE(reportedCounts(out).value(QStringLiteral("ImportRunFile")), counts.value(QStringLiteral("ImportRunFile")));
        const QString after = dir.filePath(QStringLiteral("after"));
        for (const char *format : {"tb4", "tb5", "paipai", "general"}) {
            QCOMPARE(run(restoredStore + QStringList{QStringLiteral("export"), after + QLatin1Char('/') + QLatin1String(format)
                                                         + QStringLiteral(".csv"),
                                                     QStringLiteral("--format"), QLatin1String(format),
                                                     QStringLiteral("--desc-files")}),
                     0);
        }
        const FileMap expected = filesUnder(before);
        const FileMap actual = filesUnder(after);
        QCOMPARE(actual.keys(), expected.keys());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QVERIFY2(actual.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(folderStoreValue(restored, QStringLiteral("SELECT 商品描述 FROM BaseData WHERE bID=1")).toString(),
                 QStringLiteral("desc/old.htm"));
        QCOMPARE(fixture::readBytes(restored + QStringLiteral("/desc/old.htm")), fixture::readBytes(oldFile));
        QCOMPARE(folderStoreValue(restored, QStringLiteral("SELECT 商品描述 FROM BaseData WHERE bID=2")).toString(),
                 QStringLiteral("/gone/missing.htm"));

        // Keys go on past the copied ones on both sides.
        for (const QStringList &store : {serverStore, restoredStore}) {
            const QList<qint64> old = listingIds(store);
            QVERIFY(!old.isEmpty());
            QCOMPARE(run(store + QStringList{QStringLiteral("import"), input(QStringLiteral("tb4.csv")), QStringLiteral("--kind"),
                                             QStringLiteral("taobao"), QStringLiteral("--no-pictures")},
                         &out, &err),
                     0);
            const QList<qint64> now = listingIds(store);
            QCOMPARE(now.size(), old.size() + 3);
            const qint64 oldMax = *std::max_element(old.begin(), old.end());
            for (const qint64 id : now)
                QVERIFY2(old.contains(id) || id > oldMax, qPrintable(QString::number(id)));
        }
    }

    void migrateUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no direction") << QStringList{QStringLiteral("migrate")};
        QTest::newRow("both directions") << QStringList{QStringLiteral("migrate"), QStringLiteral("--to"), QStringLiteral("x"),
                                                        QStringLiteral("--from"), QStringLiteral("y")};
        QTest::newRow("not a server") << QStringList{QStringLiteral("migrate"), QStringLiteral("--to"), QStringLiteral("/tmp/shop")};
        QTest::newRow("password in the URL")
            << QStringList{QStringLiteral("migrate"), QStringLiteral("--from"), QStringLiteral("postgresql://shop:secret@host/db")};
    }
    void migrateUsage()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QString out, err;
        QCOMPARE(run(QStringList{QStringLiteral("--data-dir"), dir.path()} + args, &out, &err), 2);
        QVERIFY2(err.startsWith(QStringLiteral("ferrymark-cli: migrate: ")), qPrintable(err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("DB2.MDB"))));
    }
};

QTEST_GUILESS_MAIN(TestEngines)
#include "tst_engines.moc"
