// The switches for the kinds of findings: cHandleType.

#include "app/engine/handletype.h"

namespace {
QString yesNo(bool value)
{
    return value ? QStringLiteral("\"yes\"") : QStringLiteral("\"no\"");
}
} // namespace

QString cHandleType::toString() const
{
    return QStringLiteral("new_files=") + yesNo(m_newFiles) + QStringLiteral(", changed_files=") + yesNo(m_changedFiles)
           + QStringLiteral(", deleted_files=") + yesNo(m_deletedFiles);
}
