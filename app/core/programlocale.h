// The program's locale and the toolkit's translation for its own dialogs.

#pragma once

// The program's language beyond its own texts: the locale that names days
// and months and writes dates, and the toolkit's translation for its own
// dialogs (file and folder choosers, standard buttons). Without a language
// file the program speaks German, whatever the process locale says (often
// C.UTF-8). A language file does not say which language it holds; with one
// loaded, the system's locale is taken to be the user's language, and German
// stays when that locale names none (C or POSIX).

#include <QLocale>
#include <QString>

// The locale of the program's language (see above).
QLocale programLocale();

// The toolkit's translation file for the locale's language in Qt's
// translations folder ("qtbase_de.qm"); empty when there is none.
QString toolkitTranslationFile(const QLocale &locale);

// Makes programLocale() the default locale and installs the toolkit's
// translation for it into the application. True when a translation was
// installed; the program runs on with the toolkit's English texts otherwise.
// Calling it again replaces the earlier translation.
bool applyProgramLocale();
