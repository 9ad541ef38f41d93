#include "cli/Cli.h"

#include "cli/Commands.h"
#include "core/store/ConnectionString.h"
#include "core/store/DataFolderLock.h"
#include "core/util/DataFolder.h"
#include "core/util/Log.h"
#include "core/util/Version.h"

#include <algorithm>

#include <QCoreApplication>

namespace {

const CliCommand kCommands[] = {
    {"init", "",
     QT_TRANSLATE_NOOP("Cli",
                       "Create the data folder's database when missing and add any missing table."), runInitCommand},
    {"categories", "",
     QT_TRANSLATE_NOOP("Cli",
                       "List the visible categories in tree order: id, parent id, view code, name, import path "
                       "(TAB-separated;\n        backslash, TAB, CR and LF in names and paths written as \\\\, \\t, \\r, \\n)."),
     runCategoriesCommand},
    {"listings", "[--category ID [--with-subcategories]] [--search TEXT] [--checked]",
     QT_TRANSLATE_NOOP("Cli",
                       "List listings: id, category id, title, price, quantity, merchant code (TAB-separated,\n"
                       "        texts escaped as in categories); every visible category without --category, only\n"
                       "        ticked ones with --checked, TEXT found in the title or merchant code (letter case ignored)."),
     runListingsCommand},
    {"duplicates", "[--by code|title]",
     QT_TRANSLATE_NOOP("Cli",
                       "List listings of the visible categories that share a merchant code (or a title), one per\n"
                       "        line: the group's number, then the fields of listings; groups in the order of the value."),
     runDuplicatesCommand},
    {"export",
     "FILE --format tb4|tb5|paipai|general [--category ID] [--checked] [--no-pictures]\n"
     "        [--picture-folder same|images] [--desc-files] [--if-exists overwrite|merge|cancel]",
     QT_TRANSLATE_NOOP("Cli", "Export one category (0 or none: all) into one file, with pictures and descriptions."),
     runExportCommand},
    {"export-dir",
     "DIR --format tb4|tb5|paipai|general --category ID [--category ID ...]\n"
     "        [--range all|main|sub] [--prefix P] [--suffix S] [--picture-mode same|images|given]\n"
     "        [--picture-dir DIR] [--no-pictures] [--desc-files]\n"
     "        [--if-exists overwrite|merge|ignore|cancel]",
     QT_TRANSLATE_NOOP("Cli", "Export categories with their sub-categories into a folder tree, one file per category."),
     runExportDirCommand},
    {"import", "FILE --kind taobao|paipai [--into ID [--rename]] [--pictures DIR | --no-pictures]",
     QT_TRANSLATE_NOOP("Cli",
                       "Import one assistant CSV file into a new category named after it (or into category ID)."),
     runImportCommand},
    {"import-dir",
     "DIR --kind taobao|paipai [--into ID [--rename]] [--range all|main|sub] [--prefix P]\n"
     "        [--suffix S] [--picture-mode same|images|given] [--picture-dir DIR] [--no-pictures]",
     QT_TRANSLATE_NOOP("Cli", "Import every CSV file of a folder tree, sub-folders as sub-categories."),
     runImportDirCommand},
    {"undo-import", "", "Remove what the last import added: its categories, rows, descriptions and pictures.",
     runUndoImportCommand},
    {"backup", "DIR", "Save the data folder (database, descriptions, pictures, settings) into the empty folder DIR.",
     runBackupCommand},
    {"restore", "DIR",
     "Replace the data folder's contents by the backup in DIR; the current state is saved first under backups/.",
     runRestoreCommand},
    {"compact", "",
     "Rewrite the database file without the space of deleted rows (SQLite; a store made by an\n"
     "        older version learns to give that space back by itself) and print its size before and\n"
     "        after. A PostgreSQL server reclaims the space itself: nothing to do there.",
     runCompactCommand},
    {"bulk-edit",
     "--category ID [--with-subcategories] [--checked] [--price SPEC] [--quantity N]\n"
     "        [--title-prefix T] [--title-suffix T] [--replace OLD NEW] [--code-prefix P]",
     QT_TRANSLATE_NOOP("Cli",
                       "Change the price, quantity, title or merchant code of a category's listings in every layout;\n"
                       "        SPEC is =12.5, +5, -5 or *110%, optionally followed by ,round=.9 (raise the price to\n"
                       "        the nearest one ending in .9). Prints the number of listings changed."),
     runBulkEditCommand},
    {"migrate", "--to URL | --from URL",
     QT_TRANSLATE_NOOP("Cli",
                       "Copy the data folder's whole shop (categories, listings, job lists, pictures, descriptions)\n"
                       "        into an empty PostgreSQL database (--to), or such a database into an empty data folder\n"
                       "        (--from); prints the rows copied per table and checks them."),
     runMigrateCommand},
};

const CliCommand *findCommand(const QString &name)
{
    for (const CliCommand &command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// --- Global options and help texts -------------------------------------------

// "  NAME SYNOPSIS" and the description below it.
QString commandLines(const CliCommand &command)
{
    QString line = QStringLiteral("  ") + QLatin1String(command.name);
    if (*command.synopsis)
        line += QLatin1Char(' ') + QLatin1String(command.synopsis);
    return line + QLatin1Char('\n') + QStringLiteral("      ")
        + QCoreApplication::translate("Cli", command.description)
        + QLatin1Char('\n');
}

bool isHelpOption(const QString &arg)
{
    return arg == QLatin1String("-h") || arg == QLatin1String("--help");
}

// The help of one command: its usage line and what it does.
QString commandHelpText(const CliCommand &command)
{
    return QCoreApplication::translate("Cli", "Usage: ferrymark-cli [--data-dir DIR] [--database URL] [--verbose]\n")
        + commandLines(command) + QLatin1Char('\n')
        + QCoreApplication::translate("Cli",
                                      "Exit status: 0 success, 1 failure (the reason on stderr), 2 usage error.\n");
}

// -----------------------------------------------------------------------------

} // namespace

QStringList CliCommandNames()
{
    QStringList names;
    for (const CliCommand &command : kCommands)
        names << QLatin1String(command.name);
    return names;
}

QString CliVersionText()
{
    return QStringLiteral("ferrymark-cli ") + QStringLiteral(FERRYMARK_VERSION) + QLatin1Char('\n');
}

QString CliUsageText()
{
    QString text = QCoreApplication::translate("Cli",
        "Usage: ferrymark-cli [--data-dir DIR] [--database URL] [--verbose] COMMAND [ARGS...]\n"
        "       ferrymark-cli COMMAND --help\n"
        "\n"
        "Imports and exports seller-tool listing files with the Ferrymark store.\n"
        "\n"
        "Options:\n"
        "  --data-dir DIR  use DIR as the data folder (DB2.MDB, images/, desc/, settings/)\n"
        "                  instead of $FERRYMARK_HOME, a portable program folder or\n"
        "                  ~/.local/share/ferrymark\n"
        "  --database URL  use the store URL names instead of the data folder's DB2.MDB:\n"
        "                  postgresql://user@host[:port]/dbname (the password comes from\n"
        "                  PGPASSWORD, ~/.pgpass or PGSERVICE), or a connection string;\n"
        "                  without it $FERRYMARK_DATABASE, unless --data-dir is given\n"
        "  --verbose       also print warnings and errors of the log on stderr\n"
        "                  (the log: ~/.local/state/ferrymark/ferrymark.log)\n"
        "  -h, --help      show this help\n"
        "  --version       show the version\n"
        "\n"
        "Commands:\n");
    for (const CliCommand &command : kCommands)
        text += commandLines(command);
    text += QLatin1Char('\n')
        + QCoreApplication::translate("Cli",
        "Exit status: 0 success, 1 failure (the reason on stderr), 2 usage error.\n");
    return text;
}

int RunCli(const QStringList &arguments, QTextStream &out, QTextStream &err, bool errIsTerminal)
{
    QStringList rest = arguments;
    while (!rest.isEmpty() && rest.first().startsWith(QLatin1Char('-'))) {
        const QString option = rest.takeFirst();
        if (isHelpOption(option)) {
            out << CliUsageText();
            out.flush();
            return CliSuccess;
        }
        if (option == QLatin1String("--version")) {
            out << CliVersionText();
            out.flush();
            return CliSuccess;
        }
        if (option == QLatin1String("--verbose")) {
            Log::setEchoToStderr(true);
        } else if (option == QLatin1String("--data-dir") && !rest.isEmpty()) {
            DataFolder::setOverride(rest.takeFirst());
        } else if (option.startsWith(QLatin1String("--data-dir="))) {
            DataFolder::setOverride(option.mid(int(qstrlen("--data-dir="))));
        } else if (option == QLatin1String("--database") && !rest.isEmpty()) {
            StoreConnection::setOverride(rest.takeFirst());
        } else if (option.startsWith(QLatin1String("--database="))) {
            StoreConnection::setOverride(option.mid(int(qstrlen("--database="))));
        } else {
            err << "ferrymark-cli: " << QCoreApplication::translate("Cli", "unknown option %1").arg(option) << '\n'
                << QCoreApplication::translate("Cli", "Try 'ferrymark-cli --help'.") << '\n';
            err.flush();
            return CliUsage;
        }
    }
    if (rest.isEmpty()) {
        err << CliUsageText();
        err.flush();
        return CliUsage;
    }
    const QString name = rest.takeFirst();
    const CliCommand *command = findCommand(name);
    if (!command) {
        err << "ferrymark-cli: " << QCoreApplication::translate("Cli", "unknown command %1").arg(name) << '\n'
            << QCoreApplication::translate("Cli", "Try 'ferrymark-cli --help'.") << '\n';
        err.flush();
        return CliUsage;
    }
    // -h or --help anywhere after the command (a file named "-h" is "./-h").
    if (std::any_of(rest.cbegin(), rest.cend(), isHelpOption)) {
        out << commandHelpText(*command);
        out.flush();
        return CliSuccess;
    }
    CliContext context{rest, out, err, errIsTerminal};
    // A command that waits for another writer of the data folder says so once.
    bool waitShown = false;
    DataFolderLock::setWaitNotifier([&err, &waitShown](bool waiting) {
        if (waiting && !waitShown) {
            err << DataFolderLock::waitingText() << '\n';
            err.flush();
            waitShown = true;
        }
    });
    const int status = command->run(context);
    DataFolderLock::setWaitNotifier({});
    out.flush();
    err.flush();
    return status;
}
