// The program's locale and the toolkit's translation for its own dialogs.

#include "app/core/programlocale.h"

#include "app/core/programstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

QLocale programLocale()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // Without a loaded language file the system locale is never consulted.
    if (!programState().texts.languageLoaded())
        return german;
    const QLocale system = QLocale::system();
    // A process in C.UTF-8 or POSIX has language QLocale::C and falls back to German.
    return system.language() == QLocale::C ? german : system;
}

QString toolkitTranslationFile(const QLocale &locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qtbase_de_DE.qm" is rare; the language's own file is the usual one.
    for (const QString &name : {locale.name(), QLocale::languageToCode(locale.language())}) {
        const QString path = QDir(folder).filePath(QStringLiteral("qtbase_") + name + QStringLiteral(".qm"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool applyProgramLocale()
{
    // Static so that a later call can find and remove the translator an earlier call installed.
    static std::unique_ptr<QTranslator> installed;
    const QLocale locale = programLocale();
    QLocale::setDefault(locale);
    if (installed) {
        // Removed before the new file is looked up, so when that file is missing or fails to load,
        // no old translation stays installed.
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString file = toolkitTranslationFile(locale);
    if (file.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = std::move(translator);
    return true;
}
