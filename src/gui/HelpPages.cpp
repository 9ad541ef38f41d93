#include "gui/HelpPages.h"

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
    return ProductTitle() + QStringLiteral(" V2.07.1");
}

QString DocsFolder()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString exe = QCoreApplication::applicationDirPath();
        candidates << exe + QStringLiteral("/docs") << exe + QStringLiteral("/../share/ferrymark/docs");
    }
#ifdef FERRYMARK_SOURCE_DOCS
    candidates << QString::fromUtf8(FERRYMARK_SOURCE_DOCS);
#endif
    for (const QString &folder : candidates) {
        if (QFileInfo::exists(folder + QStringLiteral("/help")))
            return QDir::cleanPath(folder);
    }
    return candidates.isEmpty() ? QString() : QDir::cleanPath(candidates.first());
}

QString HelpPageUrl(const QString &pagePath)
{
    QString name = QFileInfo(pagePath).completeBaseName();
    return QUrl::fromLocalFile(DocsFolder() + QStringLiteral("/help/") + name + QStringLiteral(".html")).toString();
}
