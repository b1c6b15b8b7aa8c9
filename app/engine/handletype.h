// The switches for the kinds of findings: cHandleType.

#pragma once

#include <QString>

// Three switches for the kinds of findings: new, changed and deleted files.
class cHandleType
{
public:
    bool newFiles() const { return m_newFiles; }
    void setNewFiles(bool value) { m_newFiles = value; }

    bool changedFiles() const { return m_changedFiles; }
    void setChangedFiles(bool value) { m_changedFiles = value; }

    bool deletedFiles() const { return m_deletedFiles; }
    void setDeletedFiles(bool value) { m_deletedFiles = value; }

    // True when any of the three switches is set.
    bool any() const { return m_newFiles || m_changedFiles || m_deletedFiles; }

    // The switch text inside the save_events and messages lines of the block.
    QString toString() const;

private:
    bool m_newFiles = true;
    bool m_changedFiles = true;
    bool m_deletedFiles = true;
};
