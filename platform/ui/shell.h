// Opening a file or folder with the desktop's program.

#pragma once

#include "platform/service.h"

#include <QString>

namespace sw::platform {

// Opens a file or folder with the program the desktop associates with it.
class Shell
{
    SW_SERVICE_SLOT(Shell)
public:
    virtual ~Shell() = default;
    virtual bool open(const QString &path);
    // Opens a web address in the desktop's browser; only http and https
    // addresses are opened (false for any other).
    virtual bool openUrl(const QString &address);
};

// True for a valid http or https address.
bool isWebAddress(const QString &address);

// The clipboard's text.
class Clipboard
{
    SW_SERVICE_SLOT(Clipboard)
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text);
    virtual QString text() const;
};

} // namespace sw::platform
