// The findings a run returns, kept small: DigestText, Finding and FindingList.

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <initializer_list>
#include <iterator>
#include <memory>

class FindingList;
class PathCounts;

// A digest as text, kept small: 32 hexadecimal digits of one case (what
// the engine writes and nearly every check file holds) as their 16 bytes,
// any other text as it stands.
class DigestText
{
public:
    DigestText() = default;
    DigestText(const QString &text); // not explicit: a finding is made from its digest text
    QString text() const;
    bool isEmpty() const { return m_form == Form::Empty; }

private:
    friend class FindingList;
    enum class Form : quint8 { Empty, Lower, Upper, Text };
    // The form of `text`, with its 16 bytes when it is hexadecimal.
    static Form parse(QStringView text, uchar (&bytes)[16]);
    uchar m_bytes[16] = {};
    Form m_form = Form::Empty;
    QString m_text; // only for Form::Text
};
// One finding of a verification: the file's full path and its digest (the
// new one for changed and new files, the stored one for deleted files).
struct Finding
{
    QString path;
    DigestText digest;
};
// The findings of one kind, in the order they were added, kept small: a
// run may find millions. They stand one after another in a few large
// blocks, each path as its UTF-8 bytes after the bytes it shares with the
// path before it (the files of one folder share most of their path), each
// digest as its 16 bytes and its case. A path or a digest text that UTF-8
// would not give back as it is (a lone surrogate) keeps its UTF-16 units.
// Every finding comes back exactly as it was added. A copy shares the
// blocks until either side adds to them.
class FindingList
{
    struct Data;

public:
    FindingList();
    FindingList(std::initializer_list<Finding> findings);
    FindingList(const FindingList &other);
    FindingList(FindingList &&other) noexcept;
    FindingList &operator=(const FindingList &other);
    FindingList &operator=(FindingList &&other) noexcept;
    ~FindingList();

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    Finding at(qsizetype index) const;
    Finding operator[](qsizetype index) const { return at(index); }
    Finding first() const { return at(0); }
    // The finding at `index`, or an empty one when there is none.
    Finding value(qsizetype index) const;
    // The characters of all paths together.
    qint64 pathLength() const;
    void append(const Finding &finding);
    void append(QStringView path, QStringView digest);
    void clear();
    // True when no other list shares this one's findings.
    bool isDetached() const;
    // The bytes `path` is stored as; true when they are its UTF-16 units.
    static bool storedPath(QByteArray &out, QStringView path);

    // The findings one after another, each made once.
    class Reader
    {
    public:
        explicit Reader(const FindingList &list);
        bool next();
        const QString &path() const;
        DigestText digest() const;

    private:
        friend class FindingList;
        friend class ::PathCounts;
        // Makes the finding at `index` the one read.
        void readAt(qsizetype index);
        // Whether the path read is stored as `bytes` (made by storedPath).
        bool pathStoredAs(const QByteArray &bytes, bool wide) const;

        const Data *m_data;
        qsizetype m_index = 0; // of the next finding
        size_t m_block = 0;
        qsizetype m_offset = 0;
        QByteArray m_bytes; // the path as stored
        quint8 m_tag = 0; // the finding's forms
        const char *m_digest = nullptr; // where its digest stands
        mutable QString m_path;
        mutable bool m_pathMade = false;
    };
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Finding;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Finding;

        const_iterator(const FindingList &list, qsizetype index);
        Finding operator*() const { return Finding{m_reader.path(), m_reader.digest()}; }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator &other) const { return m_at != other.m_at; }

    private:
        Reader m_reader;
        qsizetype m_at;
    };
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }

private:
    // Makes this list the only owner of its findings, ready to add to.
    Data &own();
    // Adds a finding whose digest is `form` with its 16 bytes, or `text`.
    void put(QStringView path, DigestText::Form form, const uchar *bytes, QStringView text);
    std::shared_ptr<Data> d;
};

// A finding moves as its bytes: a list of millions of them grows in place,
// without a second copy of the list while it grows.
Q_DECLARE_TYPEINFO(DigestText, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Finding, Q_RELOCATABLE_TYPE);
