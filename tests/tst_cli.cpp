#include "cli/Cli.h"
#include "core/util/DataFolder.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT

private:
    int run(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
    {
        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        const int status = RunCli(args, outStream, errStream);
        DataFolder::clearOverride();
        if (out)
            *out = outText;
        if (err)
            *err = errText;
        return status;
    }

private slots:
    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("no command") << QStringList() << 2;
        QTest::newRow("unknown command") << QStringList({QStringLiteral("frobnicate")}) << 2;
        QTest::newRow("unknown option") << QStringList({QStringLiteral("--bogus"), QStringLiteral("init")}) << 2;
        QTest::newRow("init with argument") << QStringList({QStringLiteral("init"), QStringLiteral("x")}) << 2;
        QTest::newRow("help") << QStringList({QStringLiteral("--help")}) << 0;
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QString out, err;
        QCOMPARE(run(args, &out, &err), status);
        if (status == 0)
            QVERIFY(out.contains(QStringLiteral("init")));
        else
            QVERIFY(!err.isEmpty());
    }

    void initCreatesStoreAndFailsOnGarbage()
    {
        QTemporaryDir dir;
        const QString home = dir.path() + QStringLiteral("/empty");
        QString out, err;
        QCOMPARE(run({QStringLiteral("--data-dir"), home, QStringLiteral("init")}, &out, &err), 0);
        QVERIFY(QFile::exists(home + QStringLiteral("/DB2.MDB")));
        QCOMPARE(run({QStringLiteral("--data-dir=") + home, QStringLiteral("init")}), 0);

        const QString bad = dir.path() + QStringLiteral("/bad");
        QDir().mkpath(bad);
        QFile garbage(bad + QStringLiteral("/DB2.MDB"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(2048, 'g'));
        garbage.close();
        QCOMPARE(run({QStringLiteral("--data-dir"), bad, QStringLiteral("init")}, &out, &err), 1);
        QVERIFY(err.startsWith(QStringLiteral("打开数据库失败，错误信息：")));
        // Heading, then the engine's words on the next line; a terminal gets
        // no message-box advice about Yes and No buttons.
        const QString detail = err.section(QStringLiteral("\r\n"), 1).trimmed();
        QVERIFY2(!detail.isEmpty(), qPrintable(err));
        QVERIFY(!err.contains(QStringLiteral("选择“否”")));
    }

    void executableRuns()
    {
        const QString exe = qEnvironmentVariable("FERRYMARK_CLI");
        if (exe.isEmpty())
            QSKIP("FERRYMARK_CLI not set (run through ctest)");
        QTemporaryDir dir;
        QProcess process;
        process.start(exe, {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("init")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(dir.path() + QStringLiteral("/DB2.MDB"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM DataType")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 6);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
