// DataObject: the data of a drop as the controls' drag-and-drop events hand it
// to the host.

#pragma once

// The data of a drop as the controls' drag-and-drop events hand it to the
// host: it is asked by clipboard format number whether it offers something
// and for what it offers. Valid only while the event is being handled.

#include "tessellink/tessellink.h"

#include <QStringList>
#include <QVariant>

class QMimeData;

namespace tessellink {

class TESSELLINK_EXPORT DataObject
{
public:
    // Clipboard formats the hosts ask for.
    enum ClipboardFormat : qint16 {
        vbCFText = 1,
        vbCFFiles = 15,
    };

    explicit DataObject(const QMimeData *data);

    // Whether the data offers `format`: text (1), or a list of local files (15).
    bool GetFormat(qint16 format) const;
    // Text for vbCFText, the file list (a QStringList) for vbCFFiles, an
    // invalid QVariant for anything not offered.
    QVariant GetData(qint16 format) const;
    // The local files offered, in their order; empty when there are none.
    QStringList Files() const;

private:
    const QMimeData *m_data;
};

} // namespace tessellink
