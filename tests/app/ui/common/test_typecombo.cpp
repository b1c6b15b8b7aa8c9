/*
 * Checks isValidTypePattern on an editable combo whose last item matches the custom type label
 * held in program state.
 */
#include "app/core/programstate.h"
#include "app/ui/common/typecombo.h"

#include <gtest/gtest.h>

#include <QComboBox>

TEST(TypeCombo, TypePatternOfAComboBox)
{
    // Set to the same text as the combo's last item so that the last-entry cases apply.
    programState().texts.setCustomDataTypeLabel(QStringLiteral("Benutzerdefiniert"));
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({QStringLiteral("Systemdateien"), QStringLiteral("Dokumente"), QStringLiteral("Grafikdateien"),
                    QStringLiteral("Alle Dateien"), QStringLiteral("Benutzerdefiniert")});
    combo.setCurrentIndex(1);
    EXPECT_TRUE(isValidTypePattern(&combo, QStringLiteral("Dokumente")));
    // Semicolon-separated bare extensions pass, while the wildcard form below is refused.
    combo.setEditText(QStringLiteral("pdf; txt"));
    EXPECT_TRUE(isValidTypePattern(&combo, combo.currentText()));
    combo.setEditText(QStringLiteral("*.txt"));
    EXPECT_FALSE(isValidTypePattern(&combo, combo.currentText()));
    combo.setCurrentIndex(4);
    // With the last entry current, a plain extension passed in is still refused.
    EXPECT_FALSE(isValidTypePattern(&combo, QStringLiteral("pdf")));
    // The last entry does not count as a type; its text is tested as a pattern.
    combo.setEditText(QStringLiteral("x"));
    EXPECT_TRUE(isValidTypePattern(&combo, QStringLiteral("Benutzerdefiniert")));
}
