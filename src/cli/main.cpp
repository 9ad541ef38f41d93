#include "cli/Cli.h"
#include "core/util/Log.h"
#include "core/util/Translations.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Warnings and errors go to the log; --verbose shows them on stderr too.
    Log::install();
    QCoreApplication app(argc, argv);
    InstallTranslations(app);
    QCoreApplication::setApplicationName(QStringLiteral("ferrymark"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ferrymark"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RunCli(arguments, out, err, isatty(fileno(stderr)) != 0);
}
