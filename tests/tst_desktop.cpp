// The two programs as a desktop installs them: version and help options,
// exit statuses, where the shop's data folder is, the diagnostics log and
// the shell completion and man page that describe the commands.

#include "cli/Cli.h"
#include "core/util/DataFolder.h"
#include "core/util/Log.h"
#include "core/util/Version.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Joins the test data macro and "/../../" as adjacent string literals, so FERRYMARK_TEST_DATA has
// to be a string literal. The result lies two levels above the test data folder, which is where
// the callers look for dist/.
QString sourceFile(const QString &relative)
{
    return QStringLiteral(FERRYMARK_TEST_DATA "/../../") + relative;
}

// Gives a null string when the file can't be opened. That compares equal to the text of an empty
// file, so a caller that needs the file to exist has to test isEmpty() first.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Replaces what the file held before. The file is closed when the function returns, so the bytes
// can be read straight away. A failed QVERIFY is recorded but leaves only this helper; the calling
// test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows for the
// slot of the same name. Several tests change state of the whole process, such as environment
// variables and the log's echo flag, and put it back so that the tests after them don't depend on
// it.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    // ---- the executables' options, without a display

    void programOptions_data()
    {
        QTest::addColumn<QString>("program"); // environment variable naming the executable
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // Left empty in the rows that expect status 2, because programOptions() looks at it only
        // when the status is 0.
        QTest::addColumn<QString>("out"); // what stdout starts with

        const QString cli = QStringLiteral("FERRYMARK_CLI");
        const QString gui = QStringLiteral("FERRYMARK_GUI");
        // The newline at the end matters: the comparison is startsWith, and without it a longer
        // version with the same beginning would pass too.
        const QString cliVersion = QStringLiteral("ferrymark-cli " FERRYMARK_VERSION "\n");
        QTest::newRow("cli --version") << cli << QStringList{QStringLiteral("--version")} << 0 << cliVersion;
        QTest::newRow("cli --help") << cli << QStringList{QStringLiteral("--help")} << 0
                                    << QStringLiteral("Usage: ferrymark-cli");
        QTest::newRow("cli import --help")
            << cli << QStringList{QStringLiteral("import"), QStringLiteral("--help")} << 0
            << QStringLiteral("Usage: ferrymark-cli");
        QTest::newRow("cli --verbose --version")
            << cli << QStringList{QStringLiteral("--verbose"), QStringLiteral("--version")} << 0 << cliVersion;
        QTest::newRow("cli unknown option") << cli << QStringList{QStringLiteral("--bogus")} << 2 << QString();
        QTest::newRow("cli import without file") << cli << QStringList{QStringLiteral("import")} << 2 << QString();
        QTest::newRow("gui --version") << gui << QStringList{QStringLiteral("--version")} << 0
                                       << QStringLiteral("ferrymark " FERRYMARK_VERSION "\n");
        QTest::newRow("gui -v") << gui << QStringList{QStringLiteral("-v")} << 0
                                << QStringLiteral("ferrymark " FERRYMARK_VERSION "\n");
        QTest::newRow("gui --help") << gui << QStringList{QStringLiteral("--help")} << 0
                                    << QStringLiteral("Usage: ferrymark");
        QTest::newRow("gui unknown option") << gui << QStringList{QStringLiteral("--bogus")} << 2 << QString();
        QTest::newRow("gui argument") << gui << QStringList{QStringLiteral("shop.csv")} << 2 << QString();
        QTest::newRow("gui --data-dir without folder") << gui << QStringList{QStringLiteral("--data-dir")} << 2
                                                       << QString();
        QTest::newRow("gui --database without text") << gui << QStringList{QStringLiteral("--database")} << 2
                                                     << QString();
        // Here the option does have a value, an empty one, and it must be refused just like the
        // missing value in the row above.
        QTest::newRow("gui --database= empty") << gui << QStringList{QStringLiteral("--database=")} << 2
                                               << QString();
    }
    void programOptions()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        // The column holds the name of a variable, not a path; the variable's value is the
        // executable to start.
        const QString exe = qEnvironmentVariable(program.toLatin1().constData());
        // In a test with data this skips just the current row, so the rows of the other program
        // still run if that one is built.
        if (exe.isEmpty())
            QSKIP("the executable is not built (or not run through ctest)");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display and no platform plugin chosen, a GUI application can't normally start.
        // The gui rows therefore pass only if the options are answered before a display is needed,
        // even when the test itself runs on a desktop or with an offscreen platform.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(exe, args);
        // Also false when the executable could not be started, not just after 30 seconds.
        QVERIFY(process.waitForFinished(30000));
        // Has to come before the exit code is looked at, since that code means nothing after a
        // crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString stdoutText = QString::fromUtf8(process.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == status, qPrintable(stderrText));
        // Each outcome uses one stream only: success writes to stdout and leaves stderr empty,
        // while a usage error leaves stdout empty and points to --help on stderr.
        if (status == 0) {
            QVERIFY2(stdoutText.startsWith(out), qPrintable(stdoutText));
            QVERIFY(stderrText.isEmpty());
        } else {
            QVERIFY(stdoutText.isEmpty());
            QVERIFY2(stderrText.contains(QStringLiteral("--help")), qPrintable(stderrText));
        }
    }

    // Every command answers --help with its own usage, wherever --help is
    // among its options.
    void everyCommandHasHelp()
    {
        const QStringList names = CliCommandNames();
        // Without a lower bound, an empty command list would let the loops below pass without
        // checking anything.
        QVERIFY(names.size() >= 6);
        for (const QString &name : names) {
            // The second form puts an operand before the short option, so help must win over
            // whatever the command would do with "x".
            for (const QStringList &args : {QStringList{name, QStringLiteral("--help")},
                                            QStringList{name, QStringLiteral("x"), QStringLiteral("-h")}}) {
                QString outText, errText;
                QTextStream out(&outText), err(&errText);
                QCOMPARE(RunCli(args, out, err), int(CliSuccess));
                QVERIFY2(outText.contains(QStringLiteral("\n  ") + name), qPrintable(outText));
                QVERIFY(errText.isEmpty());
                for (const QString &other : names) {
                    // A name that begins with the current one is left out of the check. The space
                    // after the other name handles the reverse case: a command "show" is not found
                    // in a line for "show-all".
                    if (other != name && !other.startsWith(name))
                        QVERIFY2(!outText.contains(QStringLiteral("\n  ") + other + QLatin1Char(' ')),
                                 qPrintable(name + QStringLiteral(" shows ") + other));
                }
            }
        }
    }

    // --verbose turns on the log's copy on stderr, whatever command follows.
    void verboseEchoesTheLog()
    {
        // The flag belongs to the process, so it is set to a known state before the first check.
        Log::setEchoToStderr(false);
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // After the command name the option is a usage error, and it must not have switched the
        // echo on along the way.
        QCOMPARE(RunCli({QStringLiteral("categories"), QStringLiteral("--verbose")}, out, err), int(CliUsage));
        QVERIFY(!Log::echoToStderr());
        QCOMPARE(RunCli({QStringLiteral("--verbose"), QStringLiteral("init"), QStringLiteral("--help")}, out, err),
                 int(CliSuccess));
        QVERIFY(Log::echoToStderr());
        Log::setEchoToStderr(false);
    }

    // The shell completion and the man page offer every command there is.
    void completionAndManPageKnowEveryCommand()
    {
        const QString completion = readText(sourceFile(QStringLiteral("dist/bash-completion/ferrymark-cli")));
        const QString manPage = readText(sourceFile(QStringLiteral("dist/ferrymark-cli.1.in")));
        // A missing file reads as empty and fails here, before the comparisons could give a
        // misleading message.
        QVERIFY(!completion.isEmpty());
        QVERIFY(!manPage.isEmpty());
        // Captures what stands between the quotes, so local commands="init import" gives "init
        // import", which is then split at the spaces.
        const QRegularExpression commandList(QStringLiteral("local commands=\"([^\"]*)\""));
        const QRegularExpressionMatch match = commandList.match(completion);
        QVERIFY(match.hasMatch());
        QStringList completed = match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList names = CliCommandNames();
        // Both lists are sorted so that order doesn't count; a missing, extra or repeated name
        // still makes them differ.
        completed.sort();
        names.sort();
        QCOMPARE(completed, names);
        for (QString name : names) {
            // The man page source writes a hyphen as \-, so "a-b" is searched for as "a\-b". The
            // loop variable is a copy, and the list stays as it was.
            name.replace(QLatin1Char('-'), QStringLiteral("\\-"));
            // A command heading has one of two forms: .B with the bare name alone on its line, or
            // .BI with a quoted name followed by a space and its arguments.
            QVERIFY2(manPage.contains(QStringLiteral("\n.B ") + name + QLatin1Char('\n'))
                         || manPage.contains(QStringLiteral("\n.BI \"") + name + QLatin1Char(' ')),
                     qPrintable(name));
        }
    }

    // ---- the data folder

    void dataFolderOrder_data()
    {
        QTest::addColumn<bool>("override");  // --data-dir given
        QTest::addColumn<bool>("home");      // FERRYMARK_HOME set
        QTest::addColumn<QString>("marker"); // file in the program's folder
        QTest::addColumn<QString>("chosen"); // override, home, program or user

        QTest::newRow("--data-dir first") << true << true << QStringLiteral("portable") << QStringLiteral("override");
        QTest::newRow("FERRYMARK_HOME before a portable folder")
            << false << true << QStringLiteral("portable") << QStringLiteral("home");
        QTest::newRow("portable marker") << false << false << QStringLiteral("portable") << QStringLiteral("program");
        QTest::newRow("shop beside the program") << false << false << QStringLiteral("DB2.MDB")
                                                 << QStringLiteral("program");
        // The test creates the program folder itself, so it exists and can be written to; that
        // alone must not make it the data folder.
        QTest::newRow("writable program folder alone")
            << false << false << QString() << QStringLiteral("user");
        QTest::newRow("other files beside the program")
            << false << false << QStringLiteral("settings_fm.ini") << QStringLiteral("user");
    }
    void dataFolderOrder()
    {
        QFETCH(bool, override);
        QFETCH(bool, home);
        QFETCH(QString, marker);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QHash<QString, QString> folders;
        for (const QString &name : {QStringLiteral("override"), QStringLiteral("home"), QStringLiteral("program"),
                                    QStringLiteral("user")}) {
            // All four folders exist in every row, so the choice can't come from one of them being
            // absent.
            folders.insert(name, dir.path() + QLatin1Char('/') + name);
            QVERIFY(QDir().mkpath(folders.value(name)));
        }
        // The marker is written with no content: its name alone has to decide.
        if (!marker.isEmpty())
            writeBytes(folders.value(QStringLiteral("program")) + QLatin1Char('/') + marker, "");

        DataFolder::Inputs inputs;
        // A null string stands for an option that wasn't given or a variable that isn't set.
        inputs.overrideFolder = override ? folders.value(QStringLiteral("override")) : QString();
        inputs.homeVariable = home ? folders.value(QStringLiteral("home")) : QString();
        inputs.programFolder = folders.value(QStringLiteral("program"));
        inputs.perUserFolder = folders.value(QStringLiteral("user"));
        QCOMPARE(DataFolder::locate(inputs), folders.value(chosen));
    }

    // This process: FERRYMARK_HOME when set, else the user's data folder
    // under $XDG_DATA_HOME; the test's own folder is no portable one.
    void dataFolderOfThisProcess()
    {
        QTemporaryDir dir;
        const QByteArray oldHome = qgetenv("FERRYMARK_HOME");
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        // FERRYMARK_HOME would win over the per-user folder, so it has to go before the first call
        // to path().
        qunsetenv("FERRYMARK_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        DataFolder::clearOverride();
        const QString userFolder = DataFolder::path();
        // The second call must see the changed variable, so path() can't keep its first answer.
        // The folder named here is never created, and its path is still expected back.
        qputenv("FERRYMARK_HOME", QFile::encodeName(dir.path() + QStringLiteral("/elsewhere")));
        const QString homeFolder = DataFolder::path();
        // The saved values go back before the comparisons, because a failed QCOMPARE leaves the
        // function at once.
        qputenv("FERRYMARK_HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldData);
        QCOMPARE(userFolder, dir.path() + QStringLiteral("/ferrymark"));
        QCOMPARE(homeFolder, dir.path() + QStringLiteral("/elsewhere"));
    }

    // ---- the log

    void logRotation_data()
    {
        // Size in bytes of the log before the new line; -1 means that neither the file nor its
        // folder exists.
        QTest::addColumn<int>("sizeBefore");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("no file yet") << -1 << false;
        QTest::newRow("below the limit") << 99 << false;
        QTest::newRow("at the limit") << 100 << true;
        QTest::newRow("above the limit") << 150 << true;
    }
    void logRotation()
    {
        QFETCH(int, sizeBefore);
        QFETCH(bool, rotated);
        QTemporaryDir dir;
        // The two folders in between are not there in the "no file yet" row, so appendLine() has
        // to create them.
        const QString path = dir.path() + QStringLiteral("/state/ferrymark/ferrymark.log");
        const QString older = path + QStringLiteral(".1");
        const QByteArray before(qMax(sizeBefore, 0), 'o');
        if (sizeBefore >= 0) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            writeBytes(path, before);
            // An older file is already in place, to show that rotation replaces it and that an
            // append without rotation leaves it alone.
            writeBytes(older, "oldest");
        }
        // The limit of 100 is held against the size before the append. The new line takes 13 bytes
        // in UTF-8, four characters of three bytes and a newline, so the 99-byte log grows to 112
        // and is still not rotated.
        QVERIFY(Log::appendLine(path, QStringLiteral("新的一行"), 100));
        const QByteArray line = QStringLiteral("新的一行\n").toUtf8();
        // With 100 bytes before, the log holds just the new line and the ".1" file holds the 100
        // old bytes; with 99, the line follows the old bytes.
        QCOMPARE(readText(path).toUtf8(), rotated ? line : before + line);
        if (sizeBefore >= 0)
            QCOMPARE(readText(older).toUtf8(), rotated ? before : QByteArray("oldest"));
    }

    // Warnings and errors reach the file with a time stamp; debug output does not.
    void logReceivesWarnings()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/ferrymark.log");
        Log::install(path);
        qDebug("not for the log");
        qWarning("disk almost full");
        qCritical("store unreadable");
        // Ends the logging before the file is read; the warning that follows must not reach it.
        Log::uninstall();
        qWarning("after the log was closed");
        const QStringList lines = readText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Four messages were sent, and only the warning and the critical one between install and
        // uninstall count.
        QCOMPARE(lines.size(), 2);
        // Date, time and milliseconds followed by a space, anchored at the start of the line.
        const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
        QVERIFY2(stamp.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QVERIFY(lines.at(0).endsWith(QStringLiteral(" warning: disk almost full")));
        // A qCritical message is labelled "error" in the log.
        QVERIFY(lines.at(1).endsWith(QStringLiteral(" error: store unreadable")));
    }

    void logFolderFollowsXdgStateHome_data()
    {
        QTest::addColumn<QString>("stateHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QStringLiteral("/tmp/st") << QStringLiteral("/tmp/st/ferrymark/ferrymark.log");
        // The null string reaches the environment as an empty value, so this row checks that an
        // empty XDG_STATE_HOME counts as not set.
        QTest::newRow("unset") << QString()
                               << QDir::homePath() + QStringLiteral("/.local/state/ferrymark/ferrymark.log");
        // The XDG base directory specification calls for absolute paths, so a relative one must
        // give the same default as no value.
        QTest::newRow("relative is ignored")
            << QStringLiteral("st") << QDir::homePath() + QStringLiteral("/.local/state/ferrymark/ferrymark.log");
    }
    void logFolderFollowsXdgStateHome()
    {
        QFETCH(QString, stateHome);
        QFETCH(QString, expected);
        const QByteArray old = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", stateHome.toUtf8());
        const QString path = Log::defaultFilePath();
        // Restored before the comparison, which would leave the function on failure.
        qputenv("XDG_STATE_HOME", old);
        QCOMPARE(path, expected);
    }
};

// Runs the tests under a QCoreApplication, so they need no display. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
