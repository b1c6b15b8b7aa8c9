/*
 * Tests that shellOpenFile hands a path, spaces included, to the shell and reports its success,
 * and that a failed open raises exactly one message box ending with that path.
 */
#include "app/ui/common/shellopen.h"

#include "fakes.h"

#include <gtest/gtest.h>

TEST(ShellOpen, ShellOpenFileHandsThePathOn)
{
    sw::test::FakeShell shell;
    sw::test::FakeMessageBox boxes;
    shell.expectOpen(true);
    EXPECT_TRUE(shellOpenFile(QStringLiteral("/tmp/report one.txt")));
    EXPECT_TRUE(boxes.calls().empty());
    // No associated program: the user is told, and where the file lies.
    shell.expectOpen(false);
    // Scripts the answer for the single box the failed open is expected to raise.
    boxes.answerNext(1);
    EXPECT_FALSE(shellOpenFile(QStringLiteral("/tmp/report one.txt")));
    // Both calls reached the shell with the same unchanged path.
    EXPECT_EQ(shell.opened(),
              (QStringList{QStringLiteral("/tmp/report one.txt"), QStringLiteral("/tmp/report one.txt")}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].prompt.endsWith(QStringLiteral(":\r\n/tmp/report one.txt")));
    EXPECT_EQ(boxes.calls()[0].buttons, 48);
}
