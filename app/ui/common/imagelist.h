// The windows' image lists.

#pragma once

// The windows' image lists: small pictures, numbered from 1 in the order
// added, each under an optional key. The grid shows a row's picture by
// number or by key and asks the list by name for "ImageWidth",
// "ImageHeight", imageIndex(key), imageKey(number) and image(number).
// The icons the desktop shows for files come from getFileIcon below.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

class ImageList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 ImageWidth READ ImageWidth WRITE setImageWidth)
    Q_PROPERTY(qint32 ImageHeight READ ImageHeight WRITE setImageHeight)
    Q_PROPERTY(qint32 Count READ Count)

public:
    explicit ImageList(QObject *parent = nullptr);

    // The size of every picture, in pixels (16 by 16 unless set).
    qint32 ImageWidth() const { return m_width; }
    void setImageWidth(qint32 value);
    qint32 ImageHeight() const { return m_height; }
    void setImageHeight(qint32 value);

    // The number of pictures.
    qint32 Count() const { return qint32(m_images.size()); }

    // Adds the icon, drawn at the list's size, under the key; returns its
    // number. A null icon, or a key that is already taken, adds nothing and
    // returns 0. An empty key adds a picture reachable only by number.
    qint32 Add(const QIcon &icon, const QString &key = QString());

    // The number of the picture under the key (keys compared exactly), or 0.
    Q_INVOKABLE int imageIndex(const QString &key) const;
    // The picture of the number (from 1); a null pixmap for any other number.
    Q_INVOKABLE QPixmap image(int index) const;
    // The key of the picture of the number; empty for none.
    Q_INVOKABLE QString imageKey(int index) const;

    void Clear();

private:
    struct Image
    {
        QString key;
        QIcon icon;
    };
    QList<Image> m_images;
    qint32 m_width = 16;
    qint32 m_height = 16;
};

// The icon the desktop shows for the file or folder; a null icon when the
// path does not exist. Callers pass the flags 257 (an icon, small size); a
// QIcon carries every size, so the flags change nothing.
QIcon getFileIcon(quint32 flags, const QString &path);
