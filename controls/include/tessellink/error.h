// The numbered run-time errors the library's members raise, Error and its
// numbers.

#pragma once

#include "tessellink/tessellink.h"

#include <QString>

#include <stdexcept>

namespace tessellink {

// The numbered run-time errors that reach a calling host.
enum ErrorNumber : int {
    ErrInvalidCall = 5, // invalid procedure call or argument
    ErrOverflow = 6,
    ErrSubscript = 9, // index outside a table
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrInvalidPropertyValue = 380,
    ErrNotSupported = 438, // the object has no such property or method
    ErrWrongArgumentCount = 450,
};

// A run-time error raised by a member of a library class. Members throw it;
// the dispatch functions (ComObject::propertyGet and friends) let it pass to
// the host unchanged.
class TESSELLINK_EXPORT Error : public std::runtime_error
{
public:
    explicit Error(int number, const QString &description = QString());
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

} // namespace tessellink
