/*
 * Checks TaskTimeCollection as a case-sensitive keyed list kept in insertion order. Removing a key
 * shifts the later keys down, and an index out of range gives an empty key or null.
 */
#include "app/engine/tasktime.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskTimeCollection, KeyedAndOrdered)
{
    TaskTimeCollection c;
    EXPECT_TRUE(c.add(QStringLiteral("/t/b.md5"), nullptr));
    EXPECT_TRUE(c.add(QStringLiteral("/t/a.md5"), nullptr));
    EXPECT_TRUE(c.add(QStringLiteral("/t/A.md5"), nullptr)); // paths are case-sensitive
    // A key that is already present is refused, so the count stays three.
    EXPECT_FALSE(c.add(QStringLiteral("/t/a.md5"), nullptr));
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.keyAt(0), QStringLiteral("/t/b.md5"));
    EXPECT_EQ(c.keyAt(1), QStringLiteral("/t/a.md5"));
    // Index 3 is past the last entry and gives an empty string.
    EXPECT_EQ(c.keyAt(3), QString());
    EXPECT_TRUE(c.contains(QStringLiteral("/t/A.md5")));
    EXPECT_TRUE(c.remove(QStringLiteral("/t/b.md5")));
    EXPECT_FALSE(c.remove(QStringLiteral("/t/b.md5")));
    EXPECT_EQ(c.keyAt(0), QStringLiteral("/t/a.md5"));
    c.clear();
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(c.at(0), nullptr);
}

} // namespace
