// The windows' type combo boxes and their pattern test.

#include "app/ui/common/typecombo.h"

#include "app/core/programstate.h"

#include <QComboBox>
#include <QStringList>

bool isValidTypePattern(const QComboBox *combo, const QString &pattern)
{
    // Valid exactly when typePatternFault finds nothing, so the two tests always agree.
    return typePatternFault(combo, pattern).isEmpty();
}

QString typePatternFault(const QComboBox *combo, const QString &pattern)
{
    // Each entry's text goes to the shared test, in the combo's order, along with its current text
    // and the pattern.
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries.append(combo->itemText(i));
    return programState().texts.typePatternFault(combo->currentText(), entries, pattern);
}
