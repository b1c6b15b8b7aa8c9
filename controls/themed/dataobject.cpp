// DataObject: the formats and data a drop offers.

#include "tessellink/dataobject.h"

#include <QMimeData>
#include <QUrl>

namespace tessellink {

// Only the pointer is kept; with a null one, every query reports nothing.
DataObject::DataObject(const QMimeData *data)
    : m_data(data)
{
}

QStringList DataObject::Files() const
{
    QStringList files;
    if (!m_data || !m_data->hasUrls())
        return files;
    for (const QUrl &url : m_data->urls()) {
        // Only local-file URLs count; other URLs are skipped.
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

bool DataObject::GetFormat(qint16 format) const
{
    if (!m_data)
        return false;
    switch (format) {
    case vbCFText:
        return m_data->hasText();
    case vbCFFiles:
        return !Files().isEmpty();
    default:
        return false;
    }
}

// Text for vbCFText, the file list for vbCFFiles, and an invalid QVariant for any format not
// offered.
QVariant DataObject::GetData(qint16 format) const
{
    if (!GetFormat(format))
        return QVariant();
    if (format == vbCFText)
        return m_data->text();
    return Files();
}

} // namespace tessellink
