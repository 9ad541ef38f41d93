#include "cli/Cli.h"

#include "cli/Commands.h"
#include "core/store/DataFolderLock.h"
#include "core/util/DataFolder.h"

namespace {

const CliCommand kCommands[] = {
    {"init", "",
     "Create the data folder's database when missing and add any missing table.", runInitCommand},
    {"categories", "",
     "List the visible categories in tree order: id, parent id, view code, name, import path (TAB-separated;\n"
     "        backslash, TAB, CR and LF in names and paths written as \\\\, \\t, \\r, \\n).",
     runCategoriesCommand},
    {"export",
     "FILE --format tb4|tb5|paipai|general [--category ID] [--checked] [--no-pictures]\n"
     "        [--picture-folder same|images] [--desc-files] [--if-exists overwrite|merge|cancel]",
     "Export one category (0 or none: all) into one file, with pictures and descriptions.",
     runExportCommand},
    {"export-dir",
     "DIR --format tb4|tb5|paipai|general --category ID [--category ID ...]\n"
     "        [--range all|main|sub] [--prefix P] [--suffix S] [--picture-mode same|images|given]\n"
     "        [--picture-dir DIR] [--no-pictures] [--desc-files]\n"
     "        [--if-exists overwrite|merge|ignore|cancel]",
     "Export categories with their sub-categories into a folder tree, one file per category.",
     runExportDirCommand},
    {"import", "FILE --kind taobao|paipai [--into ID [--rename]] [--pictures DIR | --no-pictures]",
     "Import one assistant CSV file into a new category named after it (or into category ID).",
     runImportCommand},
    {"import-dir",
     "DIR --kind taobao|paipai [--into ID [--rename]] [--range all|main|sub] [--prefix P]\n"
     "        [--suffix S] [--picture-mode same|images|given] [--picture-dir DIR] [--no-pictures]",
     "Import every CSV file of a folder tree, sub-folders as sub-categories.",
     runImportDirCommand},
    {"undo-import", "", "Remove what the last import added: its categories, rows, descriptions and pictures.",
     runUndoImportCommand},
    {"backup", "DIR", "Save the data folder (database, descriptions, pictures, settings) into the empty folder DIR.",
     runBackupCommand},
    {"restore", "DIR",
     "Replace the data folder's contents by the backup in DIR; the current state is saved first under backups/.",
     runRestoreCommand},
};

const CliCommand *findCommand(const QString &name)
{
    for (const CliCommand &command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

} // namespace

QString CliUsageText()
{
    QString text = QStringLiteral(
        "Usage: ferrymark-cli [--data-dir DIR] COMMAND [ARGS...]\n"
        "\n"
        "Imports and exports seller-tool listing files with the Ferrymark store.\n"
        "\n"
        "Options:\n"
        "  --data-dir DIR  use DIR as the data folder (DB2.MDB, images/, desc/, settings/)\n"
        "                  instead of $FERRYMARK_HOME or the program's folder\n"
        "  -h, --help      show this help\n"
        "\n"
        "Commands:\n");
    for (const CliCommand &command : kCommands) {
        QString line = QStringLiteral("  ") + QLatin1String(command.name);
        if (*command.synopsis)
            line += QLatin1Char(' ') + QLatin1String(command.synopsis);
        text += line + QLatin1Char('\n');
        text += QStringLiteral("      ") + QLatin1String(command.description) + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\n"
        "Exit status: 0 success, 1 failure (the reason on stderr), 2 usage error.\n");
    return text;
}

int RunCli(const QStringList &arguments, QTextStream &out, QTextStream &err, bool errIsTerminal)
{
    QStringList rest = arguments;
    while (!rest.isEmpty() && rest.first().startsWith(QLatin1Char('-'))) {
        const QString option = rest.takeFirst();
        if (option == QLatin1String("-h") || option == QLatin1String("--help")) {
            out << CliUsageText();
            out.flush();
            return CliSuccess;
        }
        if (option == QLatin1String("--data-dir") && !rest.isEmpty()) {
            DataFolder::setOverride(rest.takeFirst());
        } else if (option.startsWith(QLatin1String("--data-dir="))) {
            DataFolder::setOverride(option.mid(int(qstrlen("--data-dir="))));
        } else {
            err << "ferrymark-cli: unknown option " << option << '\n'
                << "Try 'ferrymark-cli --help'.\n";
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
        err << "ferrymark-cli: unknown command " << name << '\n'
            << "Try 'ferrymark-cli --help'.\n";
        err.flush();
        return CliUsage;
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
