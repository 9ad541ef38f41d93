/*
 * Starts and runs the GUI program: reads its command line, opens the store, builds the main
 * window, runs the event loop and words the messages for a failed start. Parsing stands apart from
 * the run: it fills a ProgramArguments and acts on none of it. A run has a fixed order: driver
 * check, claim on the data folder, database, window, saved layout, event loop, layout written
 * back. A start that fails ends with exit code 1, while a data folder that cannot be claimed ends
 * with 0.
 */
#include "gui/Application.h"

#include "core/store/Database.h"
#include "core/util/DataFolder.h"
#include "core/util/Prompter.h"
#include "core/util/StartupErrors.h"
#include "core/util/Version.h"
#include "gui/DataFolderGuard.h"
#include "gui/HelpPages.h"
#include "gui/MainWindow.h"
#include "gui/ScreenshotTour.h"

#include <QApplication>
#include <QSettings>
#include <QSqlDatabase>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString FatalErrorText(const QString &heading, const QString &detail)
{
    return heading + kCrLf + detail + kCrLf + kCrLf
        + QCoreApplication::translate("Application", "选择“是”：将退出程序，同时可查看该错误的相关解决方法；") + kCrLf
        + QCoreApplication::translate("Application", "选择“否”：将退出程序。") + kCrLf + kCrLf
        + QCoreApplication::translate("Application",
                                      "请尝试我们提供的解决方法处理一下，再重新打开软件，如果仍然无法运行，请联系我们协助解决！")
        + MakerContactLines();
}

void ReportCreationFailure(Prompter &prompter, const QString &message)
{
    // The wording of the message alone picks the box, whatever its letter case, so callers that
    // want the driver question must keep this phrase in their text.
    if (message.contains(QLatin1String("Error creating object"), Qt::CaseInsensitive)) {
        const QString text = FatalErrorText(
            QCoreApplication::translate("Application",
                                        "创建主程序窗口失败，软件运行所需的数据库驱动安装错误，错误信息："),
            message);
        if (prompter.question(Prompter::Icon::Question, ProductTitle(), text) == Prompter::Answer::Yes)
            prompter.openUrl(HelpPageUrl(QStringLiteral("/help/MDACError.asp")));
        return;
    }
    prompter.information(ProductTitle(),
                         RestartAdviceText(QCoreApplication::translate("Application", "创建主程序窗口失败，错误信息："),
                                           message));
}

int RunFerrymark(Prompter &prompter)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        // The text begins with "Error creating object" so that ReportCreationFailure takes its
        // driver branch. The check runs before the folder is claimed or a Database is made.
        ReportCreationFailure(prompter, QStringLiteral("Error creating object: the SQLite database driver of Qt "
                                                       "(QSQLITE, package libqt6sql6-sqlite) is not installed."));
        return 1;
    }
    // A second program on the same data folder brings the first forward.
    DataFolderGuard guard(DataFolder::path());
    // The guard is declared before the database and window, so it outlives both and the claim
    // spans the whole event loop.
    if (!guard.claim())
        return 0;
    DataFolderGuard::installBusyWindow();
    // Declared before the window, which is built on a reference to it: locals are destroyed in
    // reverse order, so the database is still there while the window goes.
    std::unique_ptr<Database> db;
    std::unique_ptr<MainWindow> window;
    try {
        db = std::make_unique<Database>();
        window = std::make_unique<MainWindow>(*db, prompter);
    } catch (const std::exception &e) {
        // Out of memory or a failure inside Qt while building the window.
        window.reset();
        ReportCreationFailure(prompter, QString::fromUtf8(e.what()));
        return 1;
    }
    // The window was built but reports a failed start; no further box is shown from here.
    if (window->startupFailed())
        return 1;
    // The window's layout lives in the user's config folder
    // (~/.config/Ferrymark/ferrymark.conf), apart from the shop's data.
    // Pictures for the user guide are taken in the window's first layout.
    const bool touring = !qEnvironmentVariableIsEmpty("FERRYMARK_SCREENSHOTS");
    QSettings layout;
    // A screenshot run neither reads nor writes the layout, so the user's saved one stays as it
    // was.
    if (!touring)
        window->restoreLayout(layout);
    window->show();
    // The window is the connection's context object, so Qt drops the connection when the window is
    // destroyed and the captured pointer is not used afterwards.
    QObject::connect(&guard, &DataFolderGuard::activationRequested, window.get(), [w = window.get()] {
        w->showNormal();
        w->raise();
        w->activateWindow();
    });
    StartScreenshotTour(*window);
    const int code = QApplication::exec();
    if (!touring)
        window->saveLayout(layout);
    window.reset();
    return code;
}

// --- Command line of the GUI program -----------------------------------------

namespace {

// Options QApplication reads itself, with and without a value.
const char *const kQtOptionsWithValue[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                           "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-style",
                                           "-stylesheet", "-session", "-display", "-geometry", "-name",
                                           "-title", "-qmljsdebugger"};
const char *const kQtFlags[] = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount"};

// Compares whole names after cutting one of two leading dashes: "--style" becomes "-style" and
// matches, while "-style=x" matches nothing.
bool isOneOf(const QString &arg, const char *const *first, const char *const *last)
{
    // Qt takes its options with one dash or two.
    const QString name = arg.startsWith(QLatin1String("--")) ? arg.mid(1) : arg;
    return std::any_of(first, last, [&name](const char *option) { return name == QLatin1String(option); });
}

} // namespace

// One pass from left to right that stops at the first help, version or faulty argument; values
// read before it stay filled in. For example "--data-dir /a -v" gives ShowVersion with dataFolder
// "/a". When an option is repeated, the last value wins.
ProgramArguments ParseProgramArguments(const QStringList &arguments)
{
    ProgramArguments parsed;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            parsed.action = ProgramArguments::ShowHelp;
            return parsed;
        }
        if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            parsed.action = ProgramArguments::ShowVersion;
            return parsed;
        }
        // Options with a value: "--name value" or "--name=value".
        QString *valueOf = nullptr;
        QString missing;
        if (arg == QLatin1String("--data-dir") || arg.startsWith(QLatin1String("--data-dir="))) {
            valueOf = &parsed.dataFolder;
            missing = QStringLiteral("--data-dir needs a folder");
        } else if (arg == QLatin1String("--database") || arg.startsWith(QLatin1String("--database="))) {
            valueOf = &parsed.database;
            missing = QStringLiteral("--database needs a connection text");
        }
        // Only the first "=" separates, so "--data-dir=/x=y" gives "/x=y". In the two-word form
        // the next argument is taken as it is, even one starting with a dash, and ++i keeps the
        // loop from reading it again. A blank value is a usage error, but blanks around a real
        // value are kept.
        if (valueOf) {
            QString value;
            if (arg.contains(QLatin1Char('=')))
                value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            if (value.trimmed().isEmpty()) {
                parsed.action = ProgramArguments::UsageError;
                parsed.problem = missing;
                return parsed;
            }
            *valueOf = value;
        } else if (isOneOf(arg, std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue))) {
            // Steps over the option's value, which would otherwise be reported as an unexpected
            // argument. If the option comes last, the loop just ends.
            ++i;
        } else if (isOneOf(arg, std::begin(kQtFlags), std::end(kQtFlags))) {
            continue;
        } else {
            parsed.action = ProgramArguments::UsageError;
            parsed.problem = arg.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option ") + arg
                                                              : QStringLiteral("unexpected argument ") + arg;
            return parsed;
        }
    }
    return parsed;
}

QString ProgramHelpText()
{
    return QStringLiteral(
        "Usage: ferrymark [--data-dir DIR] [--database URL] [Qt options]\n"
        "\n"
        "Ferrymark: imports Taobao Assistant and Paipai Assistant listing files into a local\n"
        "store, shows them in a category tree and exports them again.\n"
        "\n"
        "Options:\n"
        "  --data-dir DIR  use DIR as the data folder (DB2.MDB, images/, desc/, settings/)\n"
        "                  instead of $FERRYMARK_HOME, a portable program folder or\n"
        "                  ~/.local/share/ferrymark\n"
        "  --database URL  open the store URL names instead of the data folder's DB2.MDB:\n"
        "                  postgresql://user@host[:port]/dbname (the password comes from\n"
        "                  PGPASSWORD, ~/.pgpass, PGSERVICE or the database dialog), or a\n"
        "                  connection string; without it $FERRYMARK_DATABASE, unless\n"
        "                  --data-dir is given\n"
        "  -h, --help      show this help\n"
        "  -v, --version   show the version\n"
        "\n"
        "Warnings and errors are logged in ~/.local/state/ferrymark/ferrymark.log.\n"
        "The same work from scripts: ferrymark-cli --help.\n");
}

QString ProgramVersionText()
{
    // FERRYMARK_VERSION must be a string literal macro, since QStringLiteral works on literals
    // only.
    return QStringLiteral("ferrymark ") + QStringLiteral(FERRYMARK_VERSION) + QLatin1Char('\n');
}
