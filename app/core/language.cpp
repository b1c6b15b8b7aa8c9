#include "app/core/language.h"

#include "app/core/globals.h"

QString getText(const QString &key, const QString &defaultText)
{
    if (!languageLoaded)
        return defaultText;
    QString text = languageTexts.value(key.toUpper());
    text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    return text.isEmpty() ? defaultText : text;
}
