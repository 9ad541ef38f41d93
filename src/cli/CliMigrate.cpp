/*
 * Moves a whole shop between the data folder's store and a PostgreSQL store, in the direction the
 * option names. The arguments and, for a move to the server, the source database are checked
 * before a store is opened. Both stores are then opened, the folder is locked, and the copy runs
 * under a progress display that is gone before the report is printed.
 */
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "core/store/ConnectionString.h"
#include "core/store/DataFolderLock.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/store/StoreMigration.h"
#include "core/util/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace cli;

namespace {

// The cells named in a notice, at most this many.
constexpr int kNamedCells = 5;

// Row counts per table go to the output stream; remarks about description files go to the error
// stream, so they do not mix with the counts.
void printReport(CliContext &context, const MigrationReport &report)
{
    for (const MigratedTable &table : report.tables)
        context.out << table.name << '\t' << table.copiedCount << '\n';
    if (report.adoptedDescriptions > 0) {
        context.err << QCoreApplication::translate("CliMigrate",
                                                   "%1 个描述单元格指向数据文件夹以外的文件，这些文件已复制到 desc/，单元格已改为新路径。")
                           .arg(report.adoptedDescriptions)
                    << '\n';
    }
    if (!report.missingDescriptions.isEmpty()) {
        context.err << QCoreApplication::translate("CliMigrate", "%1 个描述单元格指向不存在的文件，已原样保留：")
                           .arg(report.missingDescriptions.size())
                    << '\n';
        // mid clamps to the list's length: 3 missing files name all 3, while 12 name the first 5
        // under a heading that still says 12.
        for (const QString &cell : report.missingDescriptions.mid(0, kNamedCells))
            context.err << "  " << QDir::toNativeSeparators(cell) << '\n';
    }
}

} // namespace

// Copies the data folder's whole shop into an empty PostgreSQL store
// (--to URL), or such a store into an empty data folder (--from URL).
int runMigrateCommand(CliContext &context)
{
    const QString command = QStringLiteral("migrate");
    QStringList args = context.args;
    // The size is tested first, so first() and at(1) are not reached with too few arguments.
    if (args.size() != 2 || (args.first() != QLatin1String("--to") && args.first() != QLatin1String("--from")))
        return usage(context, command, QCoreApplication::translate("CliMigrate", "expected --to URL or --from URL"));
    const bool toServer = args.first() == QLatin1String("--to");
    const QString url = args.at(1);
    PostgreSqlTarget server;
    QString problem;
    // The parser runs only on text that looks like a PostgreSQL URL. If the first test fails,
    // problem stays empty and the general message is used; otherwise the parser's own text is
    // preferred.
    if (!IsPostgreSqlUrl(url) || !ParsePostgreSqlUrl(url, server, problem)) {
        return usage(context, command,
                     problem.isEmpty() ? QCoreApplication::translate("CliMigrate", "URL must be postgresql://user@host[:port]/dbname")
                                       : problem);
    }
    // Only the source has to exist beforehand. With --from the data folder is the target and may
    // have no database yet.
    if (toServer && !QFileInfo::exists(DataFolder::databasePath())) {
        return fail(context, QCoreApplication::translate("CliMigrate", "数据文件夹中没有数据库：%1")
                                 .arg(QDir::toNativeSeparators(DataFolder::databasePath())));
    }

    Database folderStore;
    Database serverStore;
    StoreFailure failure;
    // The server is opened only if the folder's store opened, so failure describes whichever of
    // the two went wrong.
    if (!OpenStoreAt(folderStore, QString(), QString(), failure) || !OpenStoreAt(serverStore, url, QString(), failure))
        return fail(context, failure.text());
    // No other writer on the data folder while its shop moves.
    DataFolderLock lock(folderStore);

    MigrationReport report;
    QString errorText;
    bool migrated = false;
    {
        // The block removes the progress display before the error or the report is written.
        TerminalProgress progress(context.err, context.errIsTerminal);
        migrated = toServer ? MigrateToServer(folderStore, serverStore, progress, report, errorText)
                            : MigrateFromServer(serverStore, folderStore, progress, report, errorText);
    }
    if (!migrated)
        return fail(context, errorText);
    printReport(context, report);
    if (toServer) {
        // Printed from the parsed parts rather than from the text the user typed.
        context.out << QCoreApplication::translate("CliMigrate", "数据已迁移到：") << PostgreSqlUrl(server) << '\n';
    } else {
        context.out << QCoreApplication::translate("CliMigrate", "数据已迁移到数据文件夹：")
                    << QDir::toNativeSeparators(DataFolder::path()) << '\n';
    }
    return CliSuccess;
}
