// An export never destroys the file it replaces: failures, a cancel, a full
// disk and a killed process leave the old file byte for byte (or no file at
// all), "all categories" leaves no visible category out, and a store that
// cannot be opened says where and what to do.

#include "ExportFixture.h"

#include "core/export/CsvWriter.h"
#include "core/store/Conversion.h"
#include "core/store/Schema.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QtTest>

#include <csignal>

#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QByteArray kOldBytes = QByteArray("\xFF\xFE", 2) + ExportFixture::utf16(QStringLiteral("旧文件\r\n"));

// Asks to stop once a number of rows were written.
class StoppingProgress final : public ProgressSink
{
public:
    explicit StoppingProgress(int stopAfter) : m_stopAfter(stopAfter) {}
    void setLabelText(const QString &) override {}
    void setMaximum(int) override {}
    void setPosition(int position) override { m_position = position; }
    bool isCancelled() const override { return m_position >= m_stopAfter; }

private:
    int m_stopAfter;
    int m_position = 0;
};

// Adds count general rows named NAME1, NAME2, … to a category in one statement.
void addGeneralRows(const ExportFixture &f, int category, int count, const QString &name,
                    const QString &description = QString())
{
    f.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO BaseData(商品名称, 商品数量, 商品价格, 商品描述, cID) "
                               "SELECT ? || i, 3, 12.5, ?, ? FROM n"),
                {count, name, description, category});
}

ExportFileJob generalJob(const ExportFixture &f, int category, const QString &file)
{
    ExportFileJob job;
    job.filePath = file;
    job.dataKind = KindGeneral;
    job.sourcePictureFolder = DataFolder::pictureStorePath();
    job.destPictureFolder = f.out() + QStringLiteral("/pictures");
    job.categoryId = category;
    return job;
}

// A complete general-format export of rows rows: byte-order mark, the name
// line and one line per row, ending on a line break.
bool isCompleteExport(const QString &path, int rows)
{
    const QByteArray bytes = ExportFixture::readFile(path);
    const QString text = ExportFixture::readText(path);
    return bytes.startsWith("\xFF\xFE") && text.endsWith(QStringLiteral("\r\n"))
        && text.count(QStringLiteral("\r\n")) == rows + 1;
}

QString cliPath()
{
    return qEnvironmentVariable("FERRYMARK_CLI");
}

// Waits until the export's temporary file holds bytes: the rows are being written.
bool waitForTemporaryFile(const QString &target, QProcess &process)
{
    const QString temp = ExportTemporaryPath(target);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && process.state() == QProcess::Running) {
        if (QFileInfo(temp).size() > 0)
            return true;
        QThread::usleep(200);
    }
    return false;
}

} // namespace

class TestExportSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FERRYMARK_SKIP_WITHOUT_TEST_SERVER(); }

    // A job that fails or is cancelled after it began leaves the old file
    // byte for byte, and no temporary file.
    void failuresKeepOldFile_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("choice");
        QTest::newRow("cancel, overwrite") << true << int(ChoiceOverwrite);
        QTest::newRow("cancel, merge") << true << int(ChoiceMerge);
        QTest::newRow("temporary file held, overwrite") << false << int(ChoiceOverwriteAll);
        QTest::newRow("temporary file held, merge") << false << int(ChoiceMergeAll);
    }
    void failuresKeepOldFile()
    {
        QFETCH(bool, cancel);
        QFETCH(int, choice);
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        addGeneralRows(f, cat, 5, QStringLiteral("货"));
        ExportFileJob job = generalJob(f, cat, f.out() + QStringLiteral("/old.csv"));
        ExportFixture::writeFile(job.filePath, kOldBytes);
        job.fileExisted = true;
        job.existingChoice = ExistingFileChoice(choice);
        const QString temp = ExportTemporaryPath(job.filePath);
        QString error;
        if (cancel) {
            StoppingProgress progress(2);
            QVERIFY(!WriteExportFile(f.db(), job, progress, error));
            QCOMPARE(error, ExportCancelledText());
            QVERIFY(!QFileInfo::exists(temp));
        } else {
            QFile holder(temp); // another export of the same file
            QVERIFY(holder.open(QIODevice::WriteOnly));
            QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
            RecordingProgress progress;
            QVERIFY(!WriteExportFile(f.db(), job, progress, error));
            QVERIFY2(error.startsWith(QStringLiteral("打开写入文件失败！\r\n")), qPrintable(error));
            QVERIFY2(error.contains(QDir::toNativeSeparators(job.filePath)), qPrintable(error));
            QVERIFY2(error.contains(QStringLiteral("文件正被其它程序使用")), qPrintable(error));
            QVERIFY(QFileInfo::exists(temp)); // the other export's file stays
        }
        QCOMPARE(ExportFixture::readFile(job.filePath), kOldBytes);
    }

    // A big export cancelled while the store still sends its rows: the
    // store answers the next statement at once and a new export of the
    // same rows writes every one of them.
    void cancelledBigExportLeavesTheStoreReady()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        addGeneralRows(f, cat, 50000, QStringLiteral("货"));
        const ExportFileJob job = generalJob(f, cat, f.out() + QStringLiteral("/big.csv"));
        QString error;
        StoppingProgress stopping(2);
        QVERIFY(!WriteExportFile(f.db(), job, stopping, error));
        QCOMPARE(error, ExportCancelledText());
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM BaseData")).toInt(), 50000);

        RecordingProgress progress;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        const QByteArray written = ExportFixture::readFile(job.filePath);
        // The byte-order mark, the names line, then one line per row.
        const QString text = QStringDecoder(QStringDecoder::Utf16LE).decode(written);
        QCOMPARE(text.count(QStringLiteral("\r\n")), 50001);
    }

    // Overwrite and merge replace the file in one step; the old file's
    // permissions stay, and a merge keeps the old bytes in front.
    void overwriteAndMergeReplaceTheFile_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("overwrite") << int(ChoiceOverwrite);
        QTest::newRow("merge") << int(ChoiceMerge);
    }
    void overwriteAndMergeReplaceTheFile()
    {
        QFETCH(int, choice);
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        addGeneralRows(f, cat, 3, QStringLiteral("货"));
        ExportFileJob job = generalJob(f, cat, f.out() + QStringLiteral("/old.csv"));
        ExportFixture::writeFile(job.filePath, kOldBytes);
        const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(job.filePath, permissions));
        job.fileExisted = true;
        job.existingChoice = ExistingFileChoice(choice);
        RecordingProgress progress;
        QString error;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        const QByteArray bytes = ExportFixture::readFile(job.filePath);
        QCOMPARE(bytes.startsWith(kOldBytes), choice == ChoiceMerge);
        QCOMPARE(ExportFixture::readText(job.filePath).count(QStringLiteral("\"货")), 3);
        const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(job.filePath) & modeBits, permissions);
        QVERIFY(!QFileInfo::exists(ExportTemporaryPath(job.filePath)));
    }

    // A target that is a folder is refused with the path and the reason.
    void targetFolderIsNamed()
    {
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("女装"));
        addGeneralRows(f, cat, 1, QStringLiteral("货"));
        ExportFileJob job = generalJob(f, cat, f.out() + QStringLiteral("/folder.csv"));
        QVERIFY(QDir().mkpath(job.filePath));
        RecordingProgress progress;
        QString error;
        QVERIFY(!WriteExportFile(f.db(), job, progress, error));
        QCOMPARE(error, QStringLiteral("打开写入文件失败！\r\n文件：") + QDir::toNativeSeparators(job.filePath)
                            + QStringLiteral("\r\n原因：路径是文件夹"));
        QVERIFY(QFileInfo(job.filePath).isDir());
    }

    // A disk that fills up while the rows are written: the old file stays,
    // and the message names the file and the full disk.
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("overwrite") << int(ChoiceOverwrite);
        QTest::newRow("merge") << int(ChoiceMerge);
    }
    void fullDiskKeepsOldFile()
    {
        QFETCH(int, choice);
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        ExportFixture f;
        QVERIFY(f.ok());
        const QString disk = f.root() + QStringLiteral("/small-disk");
        QVERIFY(QDir().mkpath(disk));
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("this machine does not let the test mount a tmpfs");
        const auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(disk).constData()); });

        // 40 rows of a 20,000-character description: about 1.6 MB of UTF-16.
        const QString description = f.description(QStringLiteral("{big}.htm"), QString(20000, QLatin1Char('x')));
        const int cat = f.category(QStringLiteral("女装"));
        addGeneralRows(f, cat, 40, QStringLiteral("货"), description);
        ExportFileJob job = generalJob(f, cat, disk + QStringLiteral("/old.csv"));
        ExportFixture::writeFile(job.filePath, kOldBytes);
        job.fileExisted = true;
        job.existingChoice = ExistingFileChoice(choice);
        RecordingProgress progress;
        QString error;
        QVERIFY(!WriteExportFile(f.db(), job, progress, error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(job.filePath)), qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("原因：磁盘空间不足")), qPrintable(error));
        QCOMPARE(ExportFixture::readFile(job.filePath), kOldBytes);
        QVERIFY(!QFileInfo::exists(ExportTemporaryPath(job.filePath)));
    }

    // "All categories" into every layout: each visible category is there,
    // also one never converted to the layout; a hidden one is not.
    void allCategoriesInEveryLayout_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("taobao 4.x") << int(KindTaobao4);
        QTest::newRow("taobao 5.x") << int(KindTaobao5);
        QTest::newRow("paipai") << int(KindPaipai);
        QTest::newRow("general") << int(KindGeneral);
    }
    void allCategoriesInEveryLayout()
    {
        QFETCH(int, kind);
        ExportFixture f;
        QVERIFY(f.ok());
        const DataKind dataKind = DataKind(kind);
        const int converted = f.category(QStringLiteral("甲"));
        addGeneralRows(f, converted, 1, QStringLiteral("甲货"));
        const int neverConverted = f.category(QStringLiteral("乙"));
        addGeneralRows(f, neverConverted, 2, QStringLiteral("乙货"));
        int hidden = 0;
        QString error;
        QVERIFY(InsertCategory(f.db(), QStringLiteral("丙"), QString(), 0, ViewGeneral, false, hidden, error));
        addGeneralRows(f, hidden, 1, QStringLiteral("丙货"));
        if (dataKind != KindGeneral) {
            QVERIFY2(ConvertFromGeneral(f.db(), dataKind, converted, error), qPrintable(error));
            QVERIFY2(ConvertFromGeneral(f.db(), dataKind, hidden, error), qPrintable(error));
        }

        ExportFileJob job = generalJob(f, 0, f.out() + QStringLiteral("/all.csv"));
        job.dataKind = dataKind;
        RecordingProgress progress;
        QVERIFY2(WriteExportFile(f.db(), job, progress, error), qPrintable(error));
        const QString text = ExportFixture::readText(job.filePath);
        QCOMPARE(text.count(QStringLiteral("\"甲货")), 1);
        QCOMPARE(text.count(QStringLiteral("\"乙货")), 2);
        QCOMPARE(text.count(QStringLiteral("丙货")), 0);
        QCOMPARE(progress.maxima, QList<int>({3}));
    }

    // kill -9 of ferrymark-cli while it writes: the target holds the old
    // file (export) or nothing (export-dir of a new file), never a part.
    void killedExportLeavesNoPartialFile_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("killAfterMs"); // -1: once the rows are being written
        QTest::newRow("export, rows being written") << false << -1;
        QTest::newRow("export, 30 ms") << false << 30;
        QTest::newRow("export-dir, rows being written") << true << -1;
        QTest::newRow("export-dir, 30 ms") << true << 30;
    }
    void killedExportLeavesNoPartialFile()
    {
        QFETCH(bool, folder);
        QFETCH(int, killAfterMs);
        if (cliPath().isEmpty())
            QSKIP("FERRYMARK_CLI not set (run through ctest)");
        ExportFixture f;
        QVERIFY(f.ok());
        const int rows = 30000;
        const int cat = f.category(QStringLiteral("货"));
        addGeneralRows(f, cat, rows, QStringLiteral("货"));
        QVERIFY(QDir().mkpath(f.out()));
        const QString target = f.out() + QStringLiteral("/货.csv");
        if (!folder)
            ExportFixture::writeFile(target, kOldBytes);
        QStringList args = f.storeArguments();
        args << (folder ? QStringLiteral("export-dir") : QStringLiteral("export")) << QStringLiteral("--format")
             << QStringLiteral("general") << QStringLiteral("--category") << QString::number(cat)
             << QStringLiteral("--no-pictures") << QStringLiteral("--if-exists") << QStringLiteral("overwrite")
             << (folder ? f.out() : target);

        QProcess process;
        process.start(cliPath(), args);
        QVERIFY(process.waitForStarted());
        if (killAfterMs < 0)
            QVERIFY2(waitForTemporaryFile(target, process), "the rows were never written");
        else
            QThread::msleep(ulong(killAfterMs));
        ::kill(pid_t(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished());

        if (killAfterMs < 0)
            QVERIFY(process.exitStatus() == QProcess::CrashExit);
        if (QFileInfo::exists(target) && !isCompleteExport(target, rows)) {
            QVERIFY2(!folder, "export-dir left a partial file");
            QCOMPARE(ExportFixture::readFile(target), kOldBytes);
        }
        if (killAfterMs < 0) // killed mid-way: the old file, or none
            QCOMPARE(QFileInfo::exists(target), !folder);
        // The next start removes the temporary file the killed export left.
        Database next;
        StoreFailure failure;
        QVERIFY2(OpenStore(next, failure), qPrintable(failure.text()));
        QVERIFY(!QFileInfo::exists(ExportTemporaryPath(target)));
    }

    // Ctrl+C stops the export at the next row: the old file stays, the
    // temporary file goes, and the command says it was interrupted.
    void interruptedExportKeepsOldFile()
    {
        if (cliPath().isEmpty())
            QSKIP("FERRYMARK_CLI not set (run through ctest)");
        ExportFixture f;
        QVERIFY(f.ok());
        const int cat = f.category(QStringLiteral("货"));
        addGeneralRows(f, cat, 30000, QStringLiteral("货"));
        const QString target = f.out() + QStringLiteral("/old.csv");
        ExportFixture::writeFile(target, kOldBytes);
        QProcess process;
        process.start(cliPath(), f.storeArguments() + QStringList{QStringLiteral("export"),
                                  QStringLiteral("--format"), QStringLiteral("general"), QStringLiteral("--category"),
                                  QString::number(cat), QStringLiteral("--no-pictures"),
                                  QStringLiteral("--if-exists"), QStringLiteral("overwrite"), target});
        QVERIFY(process.waitForStarted());
        QVERIFY2(waitForTemporaryFile(target, process), "the rows were never written");
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("interrupted"));
        QCOMPARE(ExportFixture::readFile(target), kOldBytes);
        QVERIFY(!QFileInfo::exists(ExportTemporaryPath(target)));
    }

    // A store that cannot be written says which path and what to do, and a
    // failed open leaves no journal file behind. Run as an ordinary user
    // (root may write anything).
    void readOnlyStoreIsExplained_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read-only data folder") << true << QStringLiteral("数据文件夹是只读的：");
        QTest::newRow("read-only DB2.MDB") << false << QStringLiteral("数据库文件是只读的：");
    }
    void readOnlyStoreIsExplained()
    {
        QFETCH(bool, readOnlyFolder);
        QFETCH(QString, expected);
        if (cliPath().isEmpty())
            QSKIP("FERRYMARK_CLI not set (run through ctest)");
        if (TestServer::wanted())
            QSKIP("About the permissions of a data folder's SQLite file; a server store has none.");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString dataFolder = dir.path() + QStringLiteral("/data");
        {
            DataFolder::setOverride(dataFolder);
            Database db;
            StoreFailure failure;
            QVERIFY2(OpenStore(db, failure), qPrintable(failure.text()));
            db.close();
            DataFolder::clearOverride();
        }
        const QString database = dataFolder + QStringLiteral("/DB2.MDB");
        QFile::remove(database + QStringLiteral("-wal"));
        QFile::remove(database + QStringLiteral("-shm"));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadOther));
        if (readOnlyFolder) {
            QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                        | QFile::WriteOther));
            QVERIFY(QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                          | QFile::ExeOther));
        } else {
            QVERIFY(QFile::setPermissions(dataFolder, QFile::permissions(dataFolder) | QFile::ReadOther
                                                          | QFile::WriteOther | QFile::ExeOther));
        }
        QString program = cliPath();
        QStringList args = {QStringLiteral("--data-dir"), dataFolder, QStringLiteral("categories")};
        if (::geteuid() == 0) {
            // As nobody, so that the modes bind.
            program = QStringLiteral("setpriv");
            args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), cliPath()}
                + args;
        }
        QProcess process;
        process.start(program, args);
        QVERIFY(process.waitForFinished());
        if (process.error() == QProcess::FailedToStart)
            QSKIP("setpriv is not available to run as an ordinary user");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() != 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("打开数据库失败，错误信息：")), qPrintable(err));
        QVERIFY2(err.contains(expected), qPrintable(err));
        QVERIFY2(err.contains(readOnlyFolder ? dataFolder : database), qPrintable(err));
        QVERIFY(!QFileInfo::exists(database + QStringLiteral("-shm")));
        QVERIFY(!QFileInfo::exists(database + QStringLiteral("-wal")));
        QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestExportSafety)
#include "tst_export_safety.moc"
