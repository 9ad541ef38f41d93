/*
 * Chooses the interface language from the environment and installs the matching Qt translator. The
 * source texts are Chinese, so English needs the program's catalog, while Chinese loads only Qt's
 * own texts.
 */
#include "core/util/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

InterfaceLanguage LanguageFromLocaleValues(const QString &language, const QString &lcAll, const QString &lcMessages,
                                           const QString &lang)
{
    // The first value that is not empty decides alone: "en_US.UTF-8" gives English, while "de:en"
    // gives Chinese because only the start is tested.
    for (const QString *value : {&language, &lcAll, &lcMessages, &lang}) {
        if (!value->isEmpty())
            return value->startsWith(QLatin1String("en")) ? InterfaceLanguage::English : InterfaceLanguage::Chinese;
    }
    return InterfaceLanguage::Chinese;
}

InterfaceLanguage LanguageFromEnvironment()
{
    return LanguageFromLocaleValues(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                                    qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

QString EnglishCatalogPath()
{
    return QStringLiteral(":/i18n/ferrymark_en.qm");
}

InterfaceLanguage InstallTranslations(QCoreApplication &app)
{
    const InterfaceLanguage chosen = LanguageFromEnvironment();
    // Qt does not take ownership on installing, so app as parent keeps the translator alive and
    // deletes it.
    auto *translator = new QTranslator(&app);
    const bool loaded = chosen == InterfaceLanguage::English
        ? translator->load(EnglishCatalogPath())
        : translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    // The choice is returned even when no catalog could be loaded.
    return chosen;
}
