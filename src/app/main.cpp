#include "core/store/ConnectionString.h"
#include "core/util/DataFolder.h"
#include "core/util/Log.h"
#include "core/util/Translations.h"
#include "core/util/Version.h"
#include "gui/Application.h"
#include "gui/DialogPrompter.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// True when Qt has somewhere to draw: a display, or a platform chosen by hand.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    // --help, --version and usage errors are answered without a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ProgramArguments parsed = ParseProgramArguments(arguments);
    switch (parsed.action) {
    case ProgramArguments::ShowHelp:
        print(stdout, ProgramHelpText());
        return 0;
    case ProgramArguments::ShowVersion:
        print(stdout, ProgramVersionText());
        return 0;
    case ProgramArguments::UsageError:
        print(stderr, QStringLiteral("ferrymark: ") + parsed.problem
                          + QStringLiteral("\nTry 'ferrymark --help'.\n"));
        return 2;
    case ProgramArguments::Run:
        break;
    }
    if (!parsed.dataFolder.isEmpty())
        DataFolder::setOverride(parsed.dataFolder);
    if (!parsed.database.isEmpty())
        StoreConnection::setOverride(parsed.database);
    if (!hasDisplay()) {
        std::fputs("ferrymark: no display found (set DISPLAY, or use ferrymark-cli)\n", stderr);
        return 1;
    }
    Log::install();
    // Started from a terminal, the warnings show there too.
    Log::setEchoToStderr(isatty(fileno(stderr)) != 0);
    QApplication app(argc, argv);
    InstallTranslations(app);
    QApplication::setApplicationName(QStringLiteral("ferrymark"));
    QApplication::setOrganizationName(QStringLiteral("Ferrymark"));
    QApplication::setDesktopFileName(QStringLiteral(FERRYMARK_APP_ID));
    QApplication::setQuitOnLastWindowClosed(false);
    DialogPrompter prompter;
    return RunFerrymark(prompter);
}
