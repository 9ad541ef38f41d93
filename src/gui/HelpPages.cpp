/*
 * Builds the program's title and caption and maps page paths to files of the help folder. The page
 * functions all go through HelpFolder, which looks at the disk on each call.
 */
#include "gui/HelpPages.h"

#include "core/util/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString ProductTitle()
{
    return QStringLiteral("Ferrymark");
}

QString MainCaption()
{
    return ProductTitle() + QStringLiteral(" V") + QStringLiteral(FERRYMARK_VERSION_TEXT);
}

QString HelpFolder()
{
    // applicationDirPath needs the application object.
    if (!QCoreApplication::instance())
        return QString();
    const QString exe = QCoreApplication::applicationDirPath();
    const QStringList candidates = {QDir::cleanPath(exe + QStringLiteral("/../share/ferrymark/help")),
                                    QDir::cleanPath(exe + QStringLiteral("/help"))};
    for (const QString &folder : candidates) {
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return candidates.first();
}

QString HelpPageFile(const QString &pagePath)
{
    // Only the base name counts: /help/MDACError.asp gives MDACError.html directly in the help
    // folder, whatever folders the page path names.
    return HelpFolder() + QLatin1Char('/') + QFileInfo(pagePath).completeBaseName() + QStringLiteral(".html");
}

QString HelpPageUrl(const QString &pagePath)
{
    return QUrl::fromLocalFile(HelpPageFile(pagePath)).toString();
}

bool IsHelpPageFile(const QString &path)
{
    const QFileInfo info(path);
    // Compares ending and folder only; the file need not exist. cleanPath resolves ".." first, so
    // a path leading out of the folder fails, as does a page in a subfolder.
    return info.suffix() == QLatin1String("html")
        && QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QDir(HelpFolder()).absolutePath());
}
