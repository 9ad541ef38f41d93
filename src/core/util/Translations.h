#pragma once

#include <QString>

class QCoreApplication;

// The interface speaks Chinese, or English for an English locale.
enum class InterfaceLanguage { Chinese, English };

// The language the locale variables ask for, read the way gettext reads them:
// the first non-empty of LANGUAGE, LC_ALL, LC_MESSAGES and LANG decides, and
// a value starting with "en" means English. Anything else (C and POSIX
// included, or nothing set) keeps the Chinese interface.
InterfaceLanguage LanguageFromLocaleValues(const QString &language, const QString &lcAll, const QString &lcMessages,
                                           const QString &lang);

// The same, from this process's environment.
InterfaceLanguage LanguageFromEnvironment();

// Installs the translators of the chosen language on the application: the
// program's English texts (embedded in the executable) for English, Qt's own
// Chinese texts (the buttons and file dialogs of Qt, from Qt's translations
// folder) for Chinese. Call once, before any window or message is made.
// Returns the language installed.
InterfaceLanguage InstallTranslations(QCoreApplication &app);

// The embedded English catalogue, for checks that load it themselves.
QString EnglishCatalogPath();
