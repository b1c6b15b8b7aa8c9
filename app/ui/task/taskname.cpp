// The task name rules of the wizard's first page.

#include "app/ui/task/taskname.h"

#include "app/core/language.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

// The number a text begins with, read like a plain numeric conversion: blanks
// skipped, an optional sign, digits and an optional fraction; 0 without one.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

} // namespace

qint32 getNameCounter(const QString &name)
{
    if (!name.endsWith(QLatin1Char(')')))
        return 0;
    const qsizetype open = name.indexOf(QLatin1Char('('));
    if (open < 1 || name.at(open - 1) != QLatin1Char(' '))
        return 0;
    const double value = leadingNumber(name.mid(open + 1, name.size() - open - 2));
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return 0;
    return qint32(std::nearbyint(value));
}

bool taskNameExists(const QStringList &taskNames, const QString &name, const QString &editedName)
{
    for (const QString &listed : taskNames) {
        if (listed.compare(name, Qt::CaseInsensitive) == 0)
            return editedName.compare(name, Qt::CaseInsensitive) != 0;
    }
    return false;
}

namespace {

// The first character of the name that a task name may not hold; none when
// there is none.
std::optional<QChar> firstWrongNameChar(const QString &name)
{
    static const QString wrong = QStringLiteral("\\/:*?\"<>|\t\r\n");
    for (const QChar c : name) {
        if (wrong.contains(c))
            return c;
    }
    return std::nullopt;
}

// The character as the refusal names it: in quotes, a tab or a line break by
// what it is.
QString wrongCharNamed(QChar c)
{
    if (c == QLatin1Char('\t'))
        return getText(QStringLiteral("Messages.WrongChar.Tab"), QStringLiteral("einen Tabulator"));
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        return getText(QStringLiteral("Messages.WrongChar.LineBreak"), QStringLiteral("einen Zeilenumbruch"));
    return QLatin1Char('"') + c + QLatin1Char('"');
}

} // namespace

bool hasWrongNameChars(const QString &name)
{
    return firstWrongNameChar(name).has_value();
}

QString nameCheckMessage(const QString &name, bool inUse)
{
    if (name.isEmpty())
        return getText(QStringLiteral("Messages.NoTaskName"),
                       QStringLiteral("Bitte geben Sie einen Namen für den Auftrag ein."));
    if (const std::optional<QChar> wrong = firstWrongNameChar(name))
        // Which character was typed, then the rule.
        return getText(QStringLiteral("Messages.WrongCharTyped"), QStringLiteral("Der Name enthält %1."))
                   .replace(QStringLiteral("%1"), wrongCharNamed(*wrong))
               + QStringLiteral("\r\n")
               + getText(QStringLiteral("Messages.WrongChars"),
                         QStringLiteral("Der Name darf keines der folgenden\r\nZeichen enthalten: \\ / : * ? \" < > |"));
    if (inUse)
        return getText(QStringLiteral("Messages.TaskNameExists"),
                       QStringLiteral("Der Name existiert bereits!\r\nBitte wählen Sie einen anderen Namen aus."));
    return {};
}

QString proposeTaskName(const QString &base, const std::function<bool(const QString &)> &inUse)
{
    if (!inUse(base))
        return base;
    QString stem = base;
    qint32 counter = getNameCounter(base);
    if (counter > 0)
        stem.remove(QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')'));
    else
        counter = 1;
    QString candidate;
    do {
        ++counter;
        candidate = stem + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');
    } while (inUse(candidate) && counter < 2147483647);
    return candidate;
}
