// The windows' image lists.

#include "app/ui/common/imagelist.h"

#include <QFileIconProvider>
#include <QFileInfo>

ImageList::ImageList(QObject *parent)
    : QObject(parent)
{
}

void ImageList::setImageWidth(qint32 value)
{
    // Clamped to at least 1, so a zero or negative width such as -5 becomes 1.
    m_width = qMax(1, value);
}

void ImageList::setImageHeight(qint32 value)
{
    m_height = qMax(1, value);
}

qint32 ImageList::Add(const QIcon &icon, const QString &key)
{
    // A key is taken when imageIndex returns above 0; empty keys skip this check, so several
    // keyless pictures can be added.
    if (icon.isNull() || (!key.isEmpty() && imageIndex(key) > 0))
        return 0;
    m_images.append(Image{key, icon});
    // The new picture is appended last, so its 1-based number equals the count: the third picture
    // added returns 3.
    return Count();
}

int ImageList::imageIndex(const QString &key) const
{
    if (key.isEmpty())
        return 0;
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        if (m_images.at(i).key == key)
            return int(i + 1);
    }
    return 0;
}

QPixmap ImageList::image(int index) const
{
    if (index < 1 || index > Count())
        return {};
    // Number 1 maps to element 0, and the pixmap is drawn at the current size on every call.
    return m_images.at(index - 1).icon.pixmap(m_width, m_height);
}

QString ImageList::imageKey(int index) const
{
    if (index < 1 || index > Count())
        return {};
    return m_images.at(index - 1).key;
}

void ImageList::Clear()
{
    m_images.clear();
}

QIcon getFileIcon(quint32 flags, const QString &path)
{
    Q_UNUSED(flags);
    QIcon icon;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        // One provider is created on first use and shared by all later calls.
        static QFileIconProvider provider;
        icon = provider.icon(info);
    }
    return icon;
}
