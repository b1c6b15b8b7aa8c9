/*
 * Tests ImageList and getFileIcon. ImageList numbers the icons added to it from 1, can key them,
 * returns pictures scaled to its 16-pixel height, and can be asked for an index by name through
 * Qt's meta-object system, as the grid does.
 */
#include "app/ui/common/imagelist.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QVariant>

namespace {

QIcon colourIcon(Qt::GlobalColor colour)
{
    // A 32×32 pixmap shows that pictures come back scaled to the list's 16×16 size.
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

TEST(ImageList, PicturesByNumberAndKey)
{
    ImageList images;
    // Indices start at 1; 0 means not added, or not found on lookup.
    EXPECT_EQ(images.Add(colourIcon(Qt::red), QStringLiteral("H0")), 1);
    EXPECT_EQ(images.Add(colourIcon(Qt::blue)), 2);
    EXPECT_EQ(images.Add(colourIcon(Qt::green), QStringLiteral("F2")), 3);
    // A taken key and a null icon add nothing.
    EXPECT_EQ(images.Add(colourIcon(Qt::black), QStringLiteral("H0")), 0);
    EXPECT_EQ(images.Add(QIcon(), QStringLiteral("H3")), 0);
    EXPECT_EQ(images.Count(), 3);

    EXPECT_EQ(images.imageIndex(QStringLiteral("F2")), 3);
    EXPECT_EQ(images.imageIndex(QStringLiteral("h0")), 0); // keys are compared exactly
    EXPECT_EQ(images.imageIndex(QString()), 0);
    EXPECT_EQ(images.imageKey(1), QStringLiteral("H0"));

    // Pictures come at the list's size, whatever the icon's size.
    const QImage third = images.image(3).toImage();
    EXPECT_EQ(third.size(), QSize(16, 16));
    // The icon is filled with one colour, so its centre pixel keeps that colour after scaling.
    EXPECT_EQ(QColor(third.pixel(8, 8)), QColor(Qt::green));
    EXPECT_TRUE(images.image(0).isNull());
    EXPECT_TRUE(images.image(4).isNull());

    // The grid asks by name.
    EXPECT_EQ(images.property("ImageHeight").toInt(), 16);
    int found = 0;
    // The call by name works only because imageIndex is invokable through the meta-object system.
    ASSERT_TRUE(QMetaObject::invokeMethod(&images, "imageIndex", Qt::DirectConnection, Q_RETURN_ARG(int, found),
                                          Q_ARG(QString, QStringLiteral("H0"))));
    EXPECT_EQ(found, 1);
    images.Clear();
    EXPECT_EQ(images.Count(), 0);
}

TEST(FileIcon, ExistingFilesAndFoldersGetAnIcon)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(getFileIcon(257, file).isNull());
    EXPECT_FALSE(getFileIcon(257, dir.path()).isNull());
    EXPECT_TRUE(getFileIcon(257, dir.filePath(QStringLiteral("missing.txt"))).isNull());
    EXPECT_TRUE(getFileIcon(257, QString()).isNull());
}
