#include "core/util/Translations.h"
#include "gui/Application.h"
#include "gui/DialogPrompter.h"

#include <QApplication>

#include <cstdio>

namespace {

// True when Qt has somewhere to draw: a display, or a platform chosen by hand.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hasDisplay()) {
        std::fputs("ferrymark: no display found (set DISPLAY, or use ferrymark-cli)\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    InstallTranslations(app);
    QApplication::setApplicationName(QStringLiteral("ferrymark"));
    QApplication::setOrganizationName(QStringLiteral("Ferrymark"));
    QApplication::setQuitOnLastWindowClosed(false);
    DialogPrompter prompter;
    return RunFerrymark(prompter);
}
