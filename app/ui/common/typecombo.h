// The windows' type combo boxes and their pattern test.

#pragma once

// The windows' type combo boxes: a list of file-type groups whose last entry
// is the custom entry, under which the user types a pattern.

#include <QString>

class QComboBox;

// The type-pattern test of such a combo box (see
// SharedTexts::isValidTypePattern in app/core/sharedtexts.h).
bool isValidTypePattern(const QComboBox *combo, const QString &pattern);
// What is wrong with the pattern in such a box, in the user's words ("" when
// it is valid).
QString typePatternFault(const QComboBox *combo, const QString &pattern);
