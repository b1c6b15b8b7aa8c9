// One location or exception of a task: cFileType.

#pragma once

#include <QString>

// One location or exception of a task: a folder (with its type filter and
// walk switches), a single file, or a folder placeholder such as "{windir}".
class cFileType
{
public:
    enum Kind : qint32 {
        typeFolder = 0,
        typeFile = 1
    };

    QString Filename() const { return m_filename; }
    void setFilename(const QString &value) { m_filename = value; }

    qint32 fileType() const { return m_fileType; }
    void setFileType(qint32 value) { m_fileType = value; }

    // The type filter of a folder: comma-separated name patterns, "*" for
    // all files. Setting it removes every blank; an empty result is "*".
    QString fileFiles() const { return m_fileFiles; }
    void setFileFiles(const QString &value);

    bool fileHidden() const { return m_fileHidden; }
    void setFileHidden(bool value) { m_fileHidden = value; }

    bool fileSubfolders() const { return m_fileSubfolders; }
    void setFileSubfolders(bool value) { m_fileSubfolders = value; }

    // The element's text inside a location or exception line of the task block.
    QString toString() const;

private:
    QString m_filename;
    qint32 m_fileType = typeFolder;
    QString m_fileFiles;
    bool m_fileHidden = false;
    bool m_fileSubfolders = false;
};
