// Faults the store must survive: killed and failed imports, two writers at
// once, a moved data folder, undo, backup and restore, listing escapes. The
// child-process cases run the built ferrymark-cli and kill it with SIGKILL.

#include "ImportFixtures.h"
#include "TestServer.h"

#include "cli/Cli.h"
#include "core/import/ImportFlows.h"
#include "core/store/ConnectionString.h"
#include "core/store/Database.h"
#include "core/store/ImportRun.h"
#include "core/store/Schema.h"
#include "core/store/StoreRecovery.h"
#include "core/util/DataFolder.h"
#include "core/util/DescriptionStore.h"
#include "core/util/ProgressSink.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

// A Taobao file of count listings titled marker + number, each with a
// description and, for the first three, a picture.
QString shopText(int count, bool version5, const QString &marker)
{
    // The column names are needed for both versions, because row() below places its cells by them.
    // Only the 4.x header line is made from the names here; 5.x files start with the ready-made
    // text of taobao5HeaderLines().
    const QStringList header = version5 ? taobao5Header() : taobao4Header();
    QString text = version5 ? taobao5HeaderLines() : header.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (int i = 0; i < count; ++i) {
        // For marker 店, i = 1 and a 5.x file the field reads "店p1:1:0:|;" with its quotes. The
        // part before the first colon must match the .tbi names that writeShop() gives its picture
        // files. From the fourth listing on the field is empty.
        const QString picture = i < 3 ? QStringLiteral("\"%1p%2:%3:0:|;\"").arg(marker).arg(i).arg(version5 ? 1 : 0)
                                      : QString();
        // Titles run marker0, marker1 and so on, and descriptions repeat marker and number. The
        // cases later find their own rows by title prefix and their own descriptions by text, so
        // markers used together in a case must differ.
        text += row(header, {{QStringLiteral("宝贝名称"), QLatin1Char('"') + marker + QString::number(i) + QLatin1Char('"')},
                             {QStringLiteral("宝贝价格"), QStringLiteral("9.5")},
                             {QStringLiteral("宝贝数量"), QStringLiteral("2")},
                             {QStringLiteral("宝贝描述"), QStringLiteral("\"<p>说明%1 %2</p>\"").arg(marker).arg(i)},
                             {QStringLiteral("新图片"), picture}})
            + QStringLiteral("\r\n");
    }
    return text;
}

// No progress shown.
class QuietProgress final : public ProgressSink
{
public:
    // The three setters do nothing and isCancelled() is not overridden, so the base class's answer
    // decides whether a flow goes on.
    void setLabelText(const QString &) override {}
    void setMaximum(int) override {}
    void setPosition(int) override {}
};

} // namespace

// Each case works in a temporary folder of its own and, in the postgresql run, on a database of
// its own. A case writes shop files, imports them through cli() in this process or through a child
// ferrymark-cli, then opens the store with OpenedStore and compares rows and files. The data
// folder and server address are process-wide overrides, and both cli() and the end of an
// OpenedStore clear them. Code that calls the import flows directly must therefore have them set
// at that moment.
class TestDataSafety : public QObject
{
    Q_OBJECT

    QString m_root;
    // Owns the folder that m_root names; destroying it deletes the folder with everything the case
    // wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    // In the postgresql run: the store of the case, a fresh server database.
    std::unique_ptr<TestServer::ScratchDatabase> m_server;

    // The data folder is a subfolder of the root, so input and exported files can lie beside it
    // and a case can rename it as a whole.
    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
    QString data() const { return path(QStringLiteral("data")); }

    // A shop file with its picture folder (named like it).
    QString writeShop(const QString &name, int count, bool version5 = false, const QString &marker = QString())
    {
        // The name serves twice: writeShop("好", 2) writes in/好.csv and the pictures in/好/好p0.tbi
        // and 好p1.tbi. A marker changes the titles and picture names but not the file or folder
        // name.
        const QString file = path(QStringLiteral("in/") + name + QStringLiteral(".csv"));
        const QString title = marker.isEmpty() ? name : marker;
        writeCsv(file, shopText(count, version5, title));
        // The limit of 3 must stay equal to the one in shopText(), or picture fields would name
        // files that do not exist.
        for (int i = 0; i < qMin(count, 3); ++i)
            writeBytes(path(QStringLiteral("in/%1/%2p%3.tbi").arg(name, title).arg(i)), "PIC");
        return file;
    }

    static QString program()
    {
        // The path is relative to the folder of the test binary, so it holds only while the build
        // keeps the program in a src folder next to the tests' one.
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/ferrymark-cli");
    }

    QStringList cliArgs(const QStringList &args, const QString &folder = QString()) const
    {
        // The store options come before the command and its arguments. In-process calls and child
        // processes both get their arguments here, so they work on the same store.
        QStringList options = {QStringLiteral("--data-dir"), folder.isEmpty() ? data() : folder};
        // Without a server database the option is left out and the store is the SQLite file in the
        // data folder.
        if (m_server)
            options << QStringLiteral("--database") << m_server->url();
        return options + args;
    }

    // The cases that are about files beside an SQLite database skip the
    // postgresql run.
    static bool onServer() { return TestServer::wanted(); }

    // Runs ferrymark-cli in-process on the data folder.
    int cli(const QStringList &args, QString *out = nullptr, QString *err = nullptr, const QString &folder = QString())
    {
        // Output is captured in strings, so cases can compare what the command printed and what it
        // reported as an error separately.
        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        const int status = RunCli(cliArgs(args, folder), outStream, errStream);
        // The overrides belong to the whole process, so they are cleared before the next call can
        // meet them. That also takes them from an OpenedStore the caller still holds: its
        // connection goes on working, but flows that look up the data folder need the override set
        // again.
        DataFolder::clearOverride();
        StoreConnection::clearOverride();
        if (out)
            *out = outText;
        if (err)
            *err = errText;
        return status;
    }

    // Opens the store as the program does at start-up (the clean-up runs).
    struct OpenedStore
    {
        Database db;
        // The default address is read anew at each construction, so it is the database init() made
        // for the running case.
        explicit OpenedStore(const QString &folder, const QString &serverUrl = storeUrl())
        {
            // OpenStore() gets no folder or address as an argument, so the overrides must be in
            // place before it is called.
            DataFolder::setOverride(folder);
            if (!serverUrl.isEmpty())
                StoreConnection::setOverride(serverUrl);
            StoreFailure failure;
            // A failed open does not end the case; the warning puts the reason into the log ahead
            // of the comparisons that follow.
            const bool ok = OpenStore(db, failure);
            if (!ok)
                qWarning("%s", qPrintable(failure.text()));
        }
        ~OpenedStore()
        {
            // With two stores open at once, the first to close clears the overrides for the other
            // as well.
            DataFolder::clearOverride();
            StoreConnection::clearOverride();
        }
        // A result that does not convert to a number counts as 0.
        int count(const QString &sql) const { return db.scalar(sql).toInt(); }
    };

    static QStringList filesIn(const QString &folder)
    {
        // Hidden files are listed too, so a leftover whose name starts with a dot is noticed. The
        // order by name lets two lists be compared directly. A folder that does not exist gives an
        // empty list, the same as an empty one.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Every description file is referenced by a row and every reference has
    // its file (on a server store: its row of the description table).
    static void checkDescriptionsMatchRows(const OpenedStore &store, const QString &folder)
    {
        // The references are collected with repeats, so two rows sharing one file make the lists
        // differ just as a missing or an extra file does. The check macros return from this helper
        // only: the failure is recorded, but the calling case runs on.
        QStringList referenced;
        QSqlQuery q = store.db.exec(QStringLiteral("SELECT 宝贝描述 FROM BabyData"));
        while (q.next()) {
            const QString stored = q.value(0).toString();
            // A reference must be relative to the data folder; an absolute path fails here.
            QVERIFY2(stored.startsWith(QStringLiteral("desc/")), qPrintable(stored));
            // Drops the five characters of "desc/", so desc/{A}.htm becomes {A}.htm, the form in
            // which filesIn() lists it.
            referenced << stored.mid(5);
        }
        // The query sets no order, so the names are sorted to line up with the sorted list they
        // are compared with.
        referenced.sort();
        if (!onServer()) {
            QCOMPARE(filesIn(folder + QStringLiteral("/desc")), referenced);
            return;
        }
        // On a server the table takes the place of the folder: its paths lose the same five
        // characters and are sorted the same way.
        QStringList files;
        QSqlQuery rows = store.db.exec(QStringLiteral("SELECT \"Path\" FROM \"StoredDescription\""));
        while (rows.next())
            files << rows.value(0).toString().mid(5);
        files.sort();
        QCOMPARE(files, referenced);
    }

    // How many listings titled with marker an exported file holds.
    static int listingsInExport(const QString &file, const QString &marker)
    {
        QFile f(file);
        // -1 tells a file that cannot be opened from one that holds no matching listing, which
        // gives 0.
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        const QString text = decoder.decode(f.readAll());
        // Titles are whole quoted fields; picture names only start like them.
        int count = 0;
        // With marker 店 the pattern matches "店12" in quotes but not "店p1:1:0:|;", since only
        // digits may stand between marker and closing quote. The marker goes into the pattern
        // unescaped, so it must hold no regular expression characters. The pattern is not
        // anchored, so a byte order mark at the start of the text does no harm.
        auto it = QRegularExpression(QStringLiteral("\"") + marker + QStringLiteral("\\d+\"")).globalMatch(text);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        return count;
    }

    // The server database of the running case (empty on SQLite).
    static QString &storeUrl()
    {
        // Kept outside the object because OpenedStore uses it as a default argument, where no test
        // object is at hand. The reference is writable: init() fills it and cleanup() empties it.
        static QString url;
        return url;
    }

private slots:
    // A skip raised in initTestCase() keeps Qt Test from running any of the cases.
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }

    void init()
    {
        // Qt Test calls init() before each case and again before each data row, so every row
        // starts with an empty data folder. The store itself comes into being at the first command
        // or OpenedStore.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->path();
        QDir().mkpath(data());
        if (onServer()) {
            m_server = std::make_unique<TestServer::ScratchDatabase>();
            // An empty address means the scratch database could not be made. A check that fails in
            // init() keeps the case from running, so it never falls back to SQLite unnoticed.
            QVERIFY2(!m_server->url().isEmpty(), qPrintable(m_server->error()));
            storeUrl() = m_server->url();
        }
    }

    void cleanup()
    {
        // Runs after failed cases too. A check that fails leaves the case at once, so overrides
        // set by hand in it may still be in force here.
        DataFolder::clearOverride();
        StoreConnection::clearOverride();
        storeUrl().clear();
        m_server.reset();
        m_dir.reset();
    }

    // A file that fails part-way leaves no category, row, description or
    // picture behind; the import before it stays untouched.
    void failedImportLeavesNothing()
    {
        // The good import comes first so that there is something to protect: one category, two
        // listings, their descriptions and pictures.
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("好"), 2), QStringLiteral("--kind"),
                      QStringLiteral("taobao")}),
                 0);
        const QStringList descBefore = filesIn(data() + QStringLiteral("/desc"));
        const QStringList picturesBefore = filesIn(data() + QStringLiteral("/images"));
        const QString bad = writeShop(QStringLiteral("坏"), 3);
        // Writes the file again with three good rows followed by a line of 60 tabs, which is 61
        // empty fields. The pictures writeShop() made stay in place, so the good rows still have
        // pictures to import before the file fails.
        writeCsv(bad, shopText(3, false, QStringLiteral("坏")) + QString(60, QLatin1Char('\t')) + QStringLiteral("\r\n"));
        QCOMPARE(cli({QStringLiteral("import"), bad, QStringLiteral("--kind"), QStringLiteral("taobao")}), 1);

        OpenedStore store(data());
        // One category and two rows are what the first import stored; anything above that came
        // from the failed one.
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category")), 1);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData")), 2);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BaseData")), 2);
        QCOMPARE(filesIn(data() + QStringLiteral("/desc")), descBefore);
        QCOMPARE(filesIn(data() + QStringLiteral("/images")), picturesBefore);
        // Neither the finished nor the failed import may leave its journal behind.
        QCOMPARE(ImportRun::journalPaths(), QStringList());
    }

    // Cancelling part-way through a file (取消, Ctrl+C) rolls the file back
    // whole: no category, row or description file stays.
    void cancelledImportLeavesNothing()
    {
        // Five records leave three still to come when the cancel takes effect at position 2.
        const QString file = writeShop(QStringLiteral("停"), 5);
        OpenedStore store(data());
        // Turns the reported position into a cancel request: isCancelled() is false at positions 0
        // and 1 and true from 2 on. It depends on the import both reporting its position and
        // asking between records.
        class CancelAfterTwoRecords : public ProgressSink
        {
        public:
            void setLabelText(const QString &) override {}
            void setMaximum(int) override {}
            void setPosition(int position) override { m_position = position; }
            bool isCancelled() const override { return m_position >= 2; }

        private:
            int m_position = 0;
        } progress;
        SingleFileImport request;
        request.filePath = file;
        // Pictures are left out, so a category, rows and descriptions are all there is to roll
        // back.
        request.importPictures = false;
        DataKind kind = KindTaobao4;
        int categoryId = 0;
        QString errorText;
        QVERIFY(!ImportSingleFile(store.db, request, kind, categoryId, progress, errorText));
        // The text is searched for, not compared whole, so the message may say more around it.
        QVERIFY2(errorText.contains(QStringLiteral("导入已取消。")), qPrintable(errorText));
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category")), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData")), 0);
        QCOMPARE(filesIn(data() + QStringLiteral("/desc")), QStringList());
    }

    // Undo takes away exactly the last import: its rows in an existing
    // category, its description and picture files; the earlier import's
    // rows, general rows and files stay. A second undo has nothing to do.
    void undoRemovesExactlyTheLastImport()
    {
        if (onServer())
            QSKIP("On a server store pictures and descriptions are rows of the import's transaction, not files of the data folder (tst_file_stores covers them there).");
        // The first import into an empty store makes category 1, which the next two name with
        // --into 1.
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("一"), 3), QStringLiteral("--kind"),
                      QStringLiteral("taobao")}),
                 0);
        // With three listings the picture limit is not yet reached, so descriptions and pictures
        // both number three.
        const QStringList descFirst = filesIn(data() + QStringLiteral("/desc"));
        const QStringList picturesFirst = filesIn(data() + QStringLiteral("/images"));
        QCOMPARE(descFirst.size(), 3);
        QCOMPARE(picturesFirst.size(), 3);
        // Four listings bring four descriptions but only three pictures, because the fourth has
        // none. The totals checked below depend on this difference.
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("二"), 4), QStringLiteral("--kind"),
                      QStringLiteral("taobao"), QStringLiteral("--into"), QStringLiteral("1")}),
                 0);
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("三"), 2), QStringLiteral("--kind"),
                      QStringLiteral("taobao"), QStringLiteral("--into"), QStringLiteral("1")}),
                 0);
        QString out;
        QCOMPARE(cli({QStringLiteral("undo-import")}, &out), 0);
        QCOMPARE(out, ImportUndoneText() + QLatin1Char('\n'));
        {
            // The inner block closes the store before the second undo runs.
            OpenedStore store(data());
            // The imports stored 3 + 4 + 2 = 9 rows, and undoing the last leaves 7.
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData")), 7);
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BaseData")), 7);
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BaseData WHERE 商品名称 LIKE '三%'")), 0);
            // The join must give 7 as well: each remaining listing still has exactly its own
            // general row.
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData b JOIN BaseData g ON g.bID=b.bID")), 7);
            QCOMPARE(filesIn(data() + QStringLiteral("/desc")).size(), 7);
            // The pictures numbered 3 + 3 + 2 = 8, and the undone import takes its 2 with it.
            QCOMPARE(filesIn(data() + QStringLiteral("/images")).size(), 6);
            checkDescriptionsMatchRows(store, data());
        }
        QString err;
        // Having nothing to undo is an error for the caller: status 1, with the reason on the
        // error stream.
        QCOMPARE(cli({QStringLiteral("undo-import")}, &out, &err), 1);
        QCOMPARE(err.trimmed(), NothingToUndoText());
    }

    // An import into a new category undone: the category goes too.
    void undoRemovesTheCategoryItMade()
    {
        // A 5.x file is used here, so the undo is also checked for rows that came in through the
        // staging table.
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("新"), 2, true), QStringLiteral("--kind"),
                      QStringLiteral("taobao")}),
                 0);
        QCOMPARE(cli({QStringLiteral("undo-import")}), 0);
        OpenedStore store(data());
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category")), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData")), 0);
        // An emptied folder and one that was never made both pass, as filesIn() gives an empty
        // list for either.
        QCOMPARE(filesIn(data() + QStringLiteral("/desc")), QStringList());
        QCOMPARE(filesIn(data() + QStringLiteral("/images")), QStringList());
    }

    // Two runs into one existing category of a server store: the second run
    // began before the first committed and waited for the category. Undoing
    // it takes its own rows only, not the first run's that landed meanwhile.
    void undoKeepsRowsAnotherRunAddedMeanwhile()
    {
        if (!onServer())
            QSKIP("A data folder lets one import run at a time; runs side by side need a server store.");
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("一"), 3), QStringLiteral("--kind"),
                      QStringLiteral("taobao")}),
                 0);
        const QString waiting = writeShop(QStringLiteral("三"), 2);
        OpenedStore store(data());
        // A second handle to the same connection, not a new one: the statements run through
        // store.db below belong to the transaction begun here.
        QSqlDatabase other = store.db.connection();
        // The other run holds the category while the second one starts.
        QVERIFY(other.transaction());
        // The update changes no value, but PostgreSQL still locks the row until the transaction
        // ends. That is what makes the second import wait.
        store.db.exec(QStringLiteral("UPDATE Category SET cName=cName WHERE cID=1"));
        QProcess second;
        second.start(program(), cliArgs({QStringLiteral("import"), waiting, QStringLiteral("--kind"),
                                         QStringLiteral("taobao"), QStringLiteral("--into"), QStringLiteral("1")}));
        QVERIFY(second.waitForStarted());
        bool blocked = false;
        // Looks every 100 ms, at most 300 times, so it gives up after about 30 seconds. Going on
        // without a seen wait would prove nothing about the order of the two runs.
        for (int i = 0; i < 300 && !blocked; ++i) {
            QTest::qWait(100);
            // Inside a transaction PostgreSQL keeps showing the activity it read first. Without
            // dropping that snapshot, each round would see the state of the first one.
            store.db.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
            // Only sessions of this case's own database are counted, so lock waits elsewhere on
            // the server do not end the loop.
            blocked = store.count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname=current_database() "
                                                 "AND wait_event_type='Lock'"))
                > 0;
        }
        QVERIFY2(blocked, "the second import never waited for the category");
        // These rows stand for the other run's import. They go into category 1 while the second
        // import is already waiting, and become visible to it only with the commit.
        for (const QString &title : {QStringLiteral("别人0"), QStringLiteral("别人1")})
            store.db.exec(QStringLiteral("INSERT INTO BabyData(cID, 宝贝名称) VALUES(1, ?)"), {title});
        // The commit releases the category and lets the second import finish.
        QVERIFY(other.commit());
        QVERIFY(second.waitForFinished(60000));
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

        QCOMPARE(cli({QStringLiteral("undo-import")}), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData WHERE 宝贝名称 LIKE '三%'")), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData WHERE 宝贝名称 LIKE '别人%'")), 2);
        // Three rows of the first import and the two added meanwhile remain; the two of the undone
        // import are gone.
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData")), 5);
    }

    // A data folder moved elsewhere (descriptions stored relative, and
    // absolute ones of an older store found in the moved store) exports
    // every description.
    void movedDataFolderKeepsDescriptions()
    {
        if (onServer())
            QSKIP("Moving a data folder concerns the description files a data folder holds; a server store keeps them as rows.");
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("店"), 3), QStringLiteral("--kind"),
                      QStringLiteral("taobao")}),
                 0);
        {
            // One row as an older version stored it: an absolute path.
            OpenedStore store(data());
            // In SQL, substr counts from 1, so position 5 of desc/x.htm is the slash. Joined to
            // the folder this gives <data>/desc/x.htm, a full path to the same file.
            store.db.exec(QStringLiteral("UPDATE BabyData SET 宝贝描述=? || substr(宝贝描述, 5) WHERE ID=1"),
                          {QString(data() + QStringLiteral("/desc"))});
        }
        const QString moved = path(QStringLiteral("moved/data"));
        QDir().mkpath(path(QStringLiteral("moved")));
        // After the rename the absolute path in row 1 leads nowhere, so its description can only
        // be found through the moved folder. The store was closed at the end of the block above.
        QVERIFY(QDir().rename(data(), moved));
        const QString exported = path(QStringLiteral("out/店.csv"));
        QDir().mkpath(path(QStringLiteral("out")));
        // The last argument makes the command work on the moved folder instead of data().
        QCOMPARE(cli({QStringLiteral("export"), exported, QStringLiteral("--format"), QStringLiteral("tb4"),
                      QStringLiteral("--no-pictures")},
                     nullptr, nullptr, moved),
                 0);
        QFile f(exported);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QStringDecoder(QStringDecoder::Utf16LE).decode(f.readAll());
        // Number 0 is the listing whose path was made absolute, and 1 and 2 kept relative ones;
        // all three texts must be in the file.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(text.contains(QStringLiteral("<p>说明店 %1</p>").arg(i)), qPrintable(QString::number(i)));
        OpenedStore store(moved);
        // All three references are relative again, so the absolute one was rewritten when the
        // moved store was used.
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData WHERE 宝贝描述 LIKE 'desc/%'")), 3);
    }

    // Backup, change, restore: the store and its files are as at the backup;
    // the state before the restore was saved and says where.
    void backupAndRestoreRoundTrip()
    {
        if (onServer())
            QSKIP("Backups of a server store are the server's (pg_dump); backup copies a data folder's DB2.MDB.");
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("甲"), 2), QStringLiteral("--kind"),
                      QStringLiteral("taobao")}),
                 0);
        // Two names, compared with the folder after the restore, so the very same files must come
        // back and not just as many.
        const QStringList descAtBackup = filesIn(data() + QStringLiteral("/desc"));
        const QString backup = path(QStringLiteral("备份"));
        QCOMPARE(cli({QStringLiteral("backup"), backup}), 0);
        QVERIFY(QFileInfo::exists(backup + QStringLiteral("/DB2.MDB")));
        QString err;
        QCOMPARE(cli({QStringLiteral("backup"), backup}, nullptr, &err), 1); // never over another backup
        QVERIFY2(err.contains(QStringLiteral("DB2.MDB")), qPrintable(err));

        // The change to be taken back: a second category with three more listings, descriptions
        // and pictures.
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("乙"), 3), QStringLiteral("--kind"),
                      QStringLiteral("taobao")}),
                 0);
        QString out;
        QCOMPARE(cli({QStringLiteral("restore"), backup}, &out), 0);
        // Takes the folder from the restore command's output: everything after the message text,
        // without the line end. The text must match the program's wording exactly.
        const QString saved = out.section(QStringLiteral("还原前的数据已备份到："), 1).trimmed();
        QVERIFY2(QFileInfo(saved + QStringLiteral("/DB2.MDB")).isFile(), qPrintable(out));
        // The saved state is the one just before the restore, with 2 + 3 = 5 descriptions.
        QCOMPARE(filesIn(saved + QStringLiteral("/desc")).size(), 5);

        OpenedStore store(data());
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category")), 1);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData")), 2);
        QCOMPARE(filesIn(data() + QStringLiteral("/desc")), descAtBackup);
        // Only the two pictures of the first shop remain; the three of the second must not be left
        // in the folder.
        QCOMPARE(filesIn(data() + QStringLiteral("/images")).size(), 2);
        checkDescriptionsMatchRows(store, data());
    }

    void categoriesAreEscaped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("listed");
        // The first column holds a real tab, the second a backslash and the letter t, as listed.
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\\tb");
        QTest::newRow("line breaks") << QStringLiteral("a\r\nb") << QStringLiteral("a\\r\\nb");
        // A backslash is doubled, so a name that really holds a backslash followed by t cannot be
        // mistaken for an escaped tab.
        QTest::newRow("backslash") << QStringLiteral("C:\\x\\") << QStringLiteral("C:\\\\x\\\\");
        QTest::newRow("plain") << QStringLiteral("宝贝") << QStringLiteral("宝贝");
    }
    void categoriesAreEscaped()
    {
        QFETCH(QString, name);
        QFETCH(QString, listed);
        {
            OpenedStore store(data());
            // The name is stored as the image path too, so one row checks the escaping of both
            // columns. The row is inserted directly, past any checks a command makes on names.
            store.db.exec(QStringLiteral("INSERT INTO Category(cName,cImPath,pID,tID,isVisible) VALUES(?,?,0,0,-1)"),
                          {name, name});
        }
        QString out;
        QCOMPARE(cli({QStringLiteral("categories")}, &out), 0);
        // Five fields parted by tabs: the id 1, two zeros, the name and the path. An unescaped tab
        // in the name would make a sixth field, and a line break a second line.
        QCOMPARE(out, QStringLiteral("1\t0\t0\t") + listed + QLatin1Char('\t') + listed + QLatin1Char('\n'));
    }

    // Leftovers of an interrupted run are removed when the store opens: a
    // dead process's journal and the files it lists, hidden categories with
    // their rows, staging rows, export temporary files.
    void startUpRemovesLeftovers()
    {
        const QString exportFolder = path(QStringLiteral("导出"));
        QDir().mkpath(exportFolder);
        {
            // The first opening makes the store and the block closes it again, so the leftovers
            // are in place before the opening that has to remove them.
            OpenedStore store(data());
            // The hidden category is the first in the store and gets id 1, which the two rows
            // below refer to.
            store.db.exec(QStringLiteral("INSERT INTO Category(cName,isVisible) VALUES('半截',0)"));
            store.db.exec(QStringLiteral("INSERT INTO BabyData(宝贝名称,cID) VALUES('x',1)"));
            store.db.exec(QStringLiteral("INSERT INTO BabyNewData(宝贝名称,cID) VALUES('y',1)"));
        }
        writeBytes(data() + QStringLiteral("/desc/{DEAD}.htm"), "x");
        // No row and no journal names this file, so the clean-up must leave it alone although
        // nothing refers to it.
        writeBytes(data() + QStringLiteral("/desc/mine.htm"), "seller's own");
        // A process id no process has: its import journal, and its export
        // journal naming a temporary file and, wrongly, the seller's file.
        writeBytes(data() + QStringLiteral("/.ferrymark-run-999999999.journal"), "run\ndesc/{DEAD}.htm\n");
        // The temporary file has a dot before the name and the part suffix after it, while the
        // finished a.csv has neither.
        const QString part = exportFolder + QStringLiteral("/.a.csv") + ExportPartSuffix();
        const QString exportJournal = data() + QStringLiteral("/.ferrymark-export-999999999.journal");
        // An export journal lists full paths, one to a line, since exports go to folders outside
        // the data folder. The import journal above lists paths relative to it.
        writeBytes(exportJournal,
                   (part + QLatin1Char('\n') + exportFolder + QStringLiteral("/a.csv\n")).toUtf8());
        writeBytes(part, "half");
        writeBytes(exportFolder + QStringLiteral("/a.csv"), "old");

        // The opening under test: the clean-up runs inside this constructor.
        OpenedStore store(data());
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category")), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData")), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyNewData")), 0);
        QCOMPARE(filesIn(data() + QStringLiteral("/desc")), QStringList({QStringLiteral("mine.htm")}));
        // Being named in the journal is not enough to be deleted: the temporary file goes and
        // a.csv stays.
        QCOMPARE(filesIn(exportFolder), QStringList({QStringLiteral("a.csv")}));
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral("/.ferrymark-run-999999999.journal")));
        QVERIFY(!QFileInfo::exists(exportJournal));
    }

    // On a server, other computers' folder queries are pending while their
    // programs run: a start-up elsewhere keeps their hidden categories and
    // job lists; once the session that made them has ended, they go.
    void startUpKeepsPendingImportsOfLivingSessions()
    {
        if (!onServer())
            QSKIP("On SQLite a living process's pending import keeps every hidden category (its journal says so).");
        // Each of the two folders gets two sub-folders with one file of two listings, so both
        // queries must find the same structure.
        for (const QString &folder : {QStringLiteral("待"), QStringLiteral("又")}) {
            for (int i = 0; i < 2; ++i)
                writeCsv(path(QStringLiteral("%1/子%2/f.csv").arg(folder).arg(i)), shopText(2, false, folder));
        }
        const QString hiddenCount = QStringLiteral("SELECT count(*) FROM Category WHERE isVisible=0");
        {
            // Plays the other computer. Its session stays open to the end of the block, which is
            // what keeps its pending query alive.
            OpenedStore other(data());
            DataFolder::setOverride(data()); // for the flows below, as the program has it
            ImportFolderQuery query;
            query.folder = path(QStringLiteral("待"));
            query.importPictures = false;
            int rootId = 0;
            QString errorText;
            // The query makes hidden categories and a job list but imports no listings yet;
            // ImportJobList() below does that.
            QVERIFY2(QueryImportFolder(other.db, query, rootId, errorText), qPrintable(errorText));
            const int hidden = other.count(hiddenCount);
            QVERIFY(hidden >= 2);
            {
                OpenedStore starting(data());
                // Opening a second store runs its clean-up while the first session lives, so the
                // number of hidden categories must not change.
                QCOMPARE(starting.count(hiddenCount), hidden);
                QCOMPARE(starting.count(QStringLiteral("SELECT count(*) FROM ImFile")), 0); // its own list
            }
            // The end of the inner store cleared the overrides for the whole process, so the
            // folder is set again before the next flow needs it.
            DataFolder::setOverride(data());
            // One job for each file found, untouched by the other start-up.
            QCOMPARE(other.count(QStringLiteral("SELECT count(*) FROM ImFile")), 2);
            DataKind kind = KindTaobao4;
            QuietProgress jobs, rows;
            QVERIFY2(ImportJobList(other.db, kind, jobs, rows, errorText), qPrintable(errorText));
            // Two files of two listings each. With their import done, their categories are no
            // longer hidden.
            QCOMPARE(other.count(QStringLiteral("SELECT count(*) FROM BabyData")), 4);
            QCOMPARE(other.count(hiddenCount), 0);
            // A query whose files are never imported.
            query.folder = path(QStringLiteral("又"));
            QVERIFY2(QueryImportFolder(other.db, query, rootId, errorText), qPrintable(errorText));
            // The second folder has the same structure as the first and so makes the same number
            // of hidden categories. The end of the block then closes the session with its files
            // not imported.
            QCOMPARE(other.count(hiddenCount), hidden);
        }
        OpenedStore later(data());
        // The session that made the hidden categories is gone, so this start-up removes them,
        // while the rows imported from 待 stay.
        QCOMPARE(later.count(hiddenCount), 0);
        QCOMPARE(later.count(QStringLiteral("SELECT count(*) FROM BabyData")), 4);
        // 待, its two sub-folders and a category per file.
        QCOMPARE(later.count(QStringLiteral("SELECT count(*) FROM Category")), 5);
    }

    // ferrymark-cli killed at several moments of an import: the next start
    // shows the whole file or nothing of it, no hidden category, no
    // unreferenced description file, no staging rows, and the next export
    // writes exactly the stored rows.
    void killedImportLeavesWholeOrNothing_data()
    {
        QTest::addColumn<bool>("version5");
        // Milliseconds from the start of the child to the kill. The fixed delays hit different
        // moments on different machines, so the case accepts either outcome, and only -1 ties the
        // kill to the progress of the import.
        QTest::addColumn<int>("delay");
        // -1: as soon as the run's journal lists a description file.
        for (const int delay : {-1, 40, 250, 800}) {
            QTest::addRow("4.x after %d ms", delay) << false << delay;
            QTest::addRow("5.x after %d ms", delay) << true << delay;
        }
    }
    void killedImportLeavesWholeOrNothing()
    {
        QFETCH(bool, version5);
        QFETCH(int, delay);
        // The test can be built without the program; such a run skips the case instead of failing
        // it.
        if (!QFileInfo(program()).isExecutable())
            QSKIP("ferrymark-cli is not built");
        // Enough rows for the import to take a while, which gives the kill a chance to land inside
        // it.
        const int rows = 1500;
        const QString file = writeShop(QStringLiteral("大"), rows, version5);
        QProcess child;
        child.start(program(), cliArgs({QStringLiteral("import"), file, QStringLiteral("--kind"), QStringLiteral("taobao")}));
        QVERIFY(child.waitForStarted());
        if (delay >= 0) {
            // Returns early when the child is done before the delay is over. The kill below then
            // has no effect and all rows are expected.
            child.waitForFinished(delay);
        } else {
            if (onServer())
                QSKIP("The kill is timed by the run's file journal, which a server store does not keep: its files are rows of the transaction.");
            // The journal carries the process id of the child, not of this test, so its name is
            // known only once the child has started.
            const QString journal = data() + QStringLiteral("/.ferrymark-run-%1.journal").arg(child.processId());
            QTRY_VERIFY_WITH_TIMEOUT(readBytes(journal).contains("desc/"), 20000);
        }
        // SIGKILL cannot be caught, so the child gets no chance to roll back or tidy up after
        // itself.
        child.kill();
        // The child must be gone before the store is opened, because the clean-up leaves the work
        // of living processes alone.
        child.waitForFinished();

        int stored = 0;
        {
            OpenedStore store(data());
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category WHERE isVisible=0")), 0);
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyNewData")), 0);
            stored = store.count(QStringLiteral("SELECT count(*) FROM BabyData"));
            // Anything between 0 and 1500 would mean that part of the file was stored.
            QVERIFY2(stored == 0 || stored == rows, qPrintable(QString::number(stored)));
            qInfo("killed after %d ms: %d of %d rows stored", delay, stored, rows);
            // General rows, the category and the descriptions must agree with the listings in both
            // outcomes, so the expected numbers follow from stored.
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BaseData")), stored);
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category")), stored ? 1 : 0);
            checkDescriptionsMatchRows(store, data());
        }
        // With nothing stored there is nothing to export, and the case is complete.
        if (stored == 0)
            return;
        const QString exported = path(QStringLiteral("out/all.csv"));
        QDir().mkpath(path(QStringLiteral("out")));
        QCOMPARE(cli({QStringLiteral("export"), exported, QStringLiteral("--format"), QStringLiteral("tb5"),
                      QStringLiteral("--no-pictures")}),
                 0);
        // The export is 5.x for both input versions, and all 1500 titles must be in it.
        QCOMPARE(listingsInExport(exported, QStringLiteral("大")), rows);
    }

    // ferrymark-cli killed during a folder import: the files finished before
    // stay, each whole, and nothing else does.
    void killedFolderImportKeepsWholeFiles()
    {
        if (onServer())
            QSKIP("The kill is timed by the run's file journal, which a server store does not keep: its files are rows of the transaction.");
        if (!QFileInfo(program()).isExecutable())
            QSKIP("ferrymark-cli is not built");
        const int perFile = 300;
        // Files 0 and 2 are 4.x and files 1 and 3 are 5.x, so both ways of importing take turns.
        // Only the csv files are written, as the import runs without pictures.
        for (int i = 0; i < 4; ++i)
            writeCsv(path(QStringLiteral("店/f%1.csv").arg(i)), shopText(perFile, i % 2, QStringLiteral("店")));
        QProcess child;
        child.start(program(), cliArgs({QStringLiteral("import-dir"), path(QStringLiteral("店")), QStringLiteral("--kind"),
                                        QStringLiteral("taobao"), QStringLiteral("--no-pictures")}));
        QVERIFY(child.waitForStarted());
        // Killed a moment after the first descriptions are written, while
        // one of the later files is on its way.
        const QString journal = data() + QStringLiteral("/.ferrymark-run-%1.journal").arg(child.processId());
        QTRY_VERIFY_WITH_TIMEOUT(readBytes(journal).contains("desc/"), 20000);
        // The pause lets the import move on past its first descriptions before the kill.
        QTest::qWait(150);
        child.kill();
        child.waitForFinished();
        OpenedStore store(data());
        const int stored = store.count(QStringLiteral("SELECT count(*) FROM BabyData"));
        qInfo("killed folder import: %d rows stored", stored);
        // Whole files only: 0, 300, 600, 900 or 1200 rows. A remainder would be a partly stored
        // file.
        QCOMPARE(stored % perFile, 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BaseData")), stored);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category WHERE isVisible=0")), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyNewData")), 0);
        // The job list of the killed run must be gone too, or its remaining files would still
        // count as pending.
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM ImFile")), 0);
        checkDescriptionsMatchRows(store, data());
    }

    // Lock files of dead processes are taken over: one naming a process that
    // no longer runs, and an empty one (killed while taking the lock).
    void deadWritersLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Three lines: process id, program name and host name. The host is this machine's own,
        // since a process id can only be looked up on the computer it belongs to.
        QTest::newRow("dead owner") << QByteArray("999999999\nferrymark-cli\n") + QSysInfo::machineHostName().toUtf8()
                                           + QByteArray("\n");
        QTest::newRow("empty") << QByteArray();
    }
    void deadWritersLockIsTakenOver()
    {
        QFETCH(QByteArray, content);
        if (!QFileInfo(program()).isExecutable())
            QSKIP("ferrymark-cli is not built");
        if (onServer())
            QSKIP("The lock file guards a data folder's SQLite database; a server store's runs lock in the server.");
        const QString file = writeShop(QStringLiteral("锁"), 2);
        // Makes the store before the lock file is planted, so the import finds an existing
        // database with a lock beside it.
        QCOMPARE(cli({QStringLiteral("init")}), 0);
        const QString lockFile = data() + QStringLiteral("/DB2.MDB.lock");
        writeBytes(lockFile, content);
        QFile lock(lockFile);
        QVERIFY(lock.open(QIODevice::ReadWrite));
        // Both locks are dated a minute back, as ones left behind earlier would be. The file has
        // to be open for its time to be set, and it is closed before the child starts.
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        lock.close();
        QProcess child;
        child.start(program(), cliArgs({QStringLiteral("import"), file, QStringLiteral("--kind"), QStringLiteral("taobao")}));
        // An import that kept waiting for the lock would run into this limit of 20 seconds and
        // fail the case.
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
    }

    // Two folder imports at once: each stores its files exactly once, also
    // when both bring Taobao 5.x files through the staging table.
    void concurrentFolderImportsStoreExactCounts_data()
    {
        QTest::addColumn<bool>("version5");
        QTest::newRow("4.x") << false;
        QTest::newRow("5.x") << true;
    }
    void concurrentFolderImportsStoreExactCounts()
    {
        QFETCH(bool, version5);
        if (!QFileInfo(program()).isExecutable())
            QSKIP("ferrymark-cli is not built");
        for (const QString &shop : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            // In the 4.x row the middle file is 5.x all the same, so the staging table is in use
            // in both rows. The titles repeat in each file of a shop, so equal titles are expected
            // in the store.
            for (int i = 0; i < 3; ++i)
                writeCsv(path(QStringLiteral("%1/f%2.csv").arg(shop).arg(i)), shopText(100, version5 || i == 1, shop));
        }
        // Both children are started before either is waited for, so that their runs overlap.
        QProcess first, second;
        first.start(program(), cliArgs({QStringLiteral("import-dir"), path(QStringLiteral("甲")), QStringLiteral("--kind"),
                                        QStringLiteral("taobao"), QStringLiteral("--no-pictures")}));
        second.start(program(), cliArgs({QStringLiteral("import-dir"), path(QStringLiteral("乙")), QStringLiteral("--kind"),
                                         QStringLiteral("taobao"), QStringLiteral("--no-pictures")}));
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        OpenedStore store(data());
        // Three files of 100 listings for each shop. Fewer would mean a lost file or rows, more a
        // file stored twice.
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData WHERE 宝贝名称 LIKE '甲%'")), 300);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData WHERE 宝贝名称 LIKE '乙%'")), 300);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BaseData")), 600);
        // Matches id, category and title together. If the two runs had mixed up their ids, a
        // general row would carry another listing's title or category and the count would fall
        // below 600.
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData b JOIN BaseData g ON g.bID=b.bID "
                                            "AND g.cID=b.cID AND g.商品名称=b.宝贝名称")),
                 600);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category WHERE isVisible=0")), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM ImFile")), 0);
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyNewData")), 0);
    }

    // Two single-file imports of 5.x files into one store at once, from two
    // computers (each its own data folder): both files whole, nothing twice.
    void concurrentImportsFromTwoDataFolders()
    {
        if (!QFileInfo(program()).isExecutable())
            QSKIP("ferrymark-cli is not built");
        if (!onServer())
            QSKIP("Two data folders share a store only on a server.");
        const QString first = writeShop(QStringLiteral("东"), 500, true);
        const QString second = writeShop(QStringLiteral("西"), 500, true);
        QProcess one, two;
        // The data folder differs for each child, while cliArgs() gives both the same server
        // database.
        one.start(program(), cliArgs({QStringLiteral("import"), first, QStringLiteral("--kind"), QStringLiteral("taobao")},
                                     path(QStringLiteral("computer1"))));
        two.start(program(), cliArgs({QStringLiteral("import"), second, QStringLiteral("--kind"), QStringLiteral("taobao")},
                                     path(QStringLiteral("computer2"))));
        QVERIFY(one.waitForFinished(60000));
        QVERIFY(two.waitForFinished(60000));
        QVERIFY2(one.exitCode() == 0, one.readAllStandardError().constData());
        QVERIFY2(two.exitCode() == 0, two.readAllStandardError().constData());
        OpenedStore store(data());
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM Category")), 2);
        for (const QString &marker : {QStringLiteral("东"), QStringLiteral("西")}) {
            // QString::arg() leaves the doubled percent sign as it is, and two wildcards in a LIKE
            // match the same as one. The count of 500 different titles in the category named after
            // the file shows that none is missing or in the wrong category.
            QCOMPARE(store.count(QStringLiteral("SELECT count(DISTINCT 宝贝名称) FROM BabyData b JOIN Category c "
                                                "ON c.cID=b.cID AND c.cName='%1' WHERE 宝贝名称 LIKE '%1%%'")
                                     .arg(marker)),
                     500);
            QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BaseData WHERE 商品名称 LIKE '%1%%'").arg(marker)), 500);
        }
        // Together with the 500 different titles of each file, a total of 1000 rules out that any
        // listing was stored twice.
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyData")), 1000);
    }

    // Two 5.x exports of one category at once: each file holds every listing once.
    void concurrentTaobao5ExportsWriteExactCounts()
    {
        if (!QFileInfo(program()).isExecutable())
            QSKIP("ferrymark-cli is not built");
        // The listings come from a 4.x file and are exported as 5.x, and the import makes category
        // 1, which both exports name.
        QCOMPARE(cli({QStringLiteral("import"), writeShop(QStringLiteral("丙"), 400), QStringLiteral("--kind"),
                      QStringLiteral("taobao")}),
                 0);
        QDir().mkpath(path(QStringLiteral("out")));
        QProcess first, second;
        for (QProcess *child : {&first, &second}) {
            // The files are 1.csv and 2.csv, so the two exports share the store but not their
            // target.
            const QString target = path(QStringLiteral("out/%1.csv").arg(child == &first ? 1 : 2));
            child->start(program(), cliArgs({QStringLiteral("export"), target, QStringLiteral("--format"),
                                             QStringLiteral("tb5"), QStringLiteral("--category"), QStringLiteral("1"),
                                             QStringLiteral("--no-pictures")}));
        }
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        // Rows mixed up between the two exports would show as more or fewer than 400 titles in one
        // of the files.
        QCOMPARE(listingsInExport(path(QStringLiteral("out/1.csv")), QStringLiteral("丙")), 400);
        QCOMPARE(listingsInExport(path(QStringLiteral("out/2.csv")), QStringLiteral("丙")), 400);
        OpenedStore store(data());
        // The exports must leave nothing in the staging table either.
        QCOMPARE(store.count(QStringLiteral("SELECT count(*) FROM BabyNewData")), 0);
    }
};

// Runs the cases with a QCoreApplication, so no display is needed, while program() still has the
// application object that applicationDirPath() relies on.
QTEST_GUILESS_MAIN(TestDataSafety)
#include "tst_data_safety.moc"
