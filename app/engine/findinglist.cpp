// The findings of a verification, kept small: DigestText and FindingList.
//
// Each finding is one record in a block:
//
//   <tag> <shared> <length> <path bytes> <digest>
//
// <tag> says how the path and the digest stand (see the Tag bits), <shared>
// and <length> are numbers of 7-bit groups (lowest first, the top bit says
// another follows): the bytes the path shares with the path before it and
// the number of its own bytes that follow. The digest is its 16 bytes, or
// for a text that is no plain digest its length and its bytes. Every
// kGroup-th finding shares nothing with the one before it and its place is
// kept, so that any finding is found by reading at most kGroup records.

#include "app/engine/findinglist.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kGroup = 16;
constexpr qsizetype kFirstBlock = 256;
constexpr qsizetype kLargestBlock = 1 << 20;

// The bits of a record's tag.
enum Tag : quint8 {
    TagFormMask = 0x03, // the digest's DigestText::Form
    TagWidePath = 0x04, // the path stands as UTF-16 units, not UTF-8
    TagWideText = 0x08, // the digest's text stands as UTF-16 units, not UTF-8
};

// A text as bytes that give it back exactly: UTF-8, or its UTF-16 units when
// it holds a surrogate without its partner, which UTF-8 cannot carry.
bool storeText(QByteArray &out, QStringView text)
{
    out.resize(text.size());
    char *ascii = out.data();
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            break;
        ascii[i] = char(c);
    }
    if (i == text.size())
        return false;
    for (qsizetype k = i; k < text.size(); ++k) {
        const QChar c = text[k];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate()) {
            ++k;
            continue;
        }
        out.resize(text.size() * qsizetype(sizeof(char16_t)));
        std::memcpy(out.data(), text.utf16(), size_t(out.size()));
        return true;
    }
    out = text.toUtf8();
    return false;
}

QString textOf(QByteArrayView bytes, bool wide)
{
    if (!wide) {
        // A byte order mark in front is a character of the text, which the
        // decoder would drop.
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            QStringDecoder keepingMarks(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                                    | QStringConverter::Flag::ConvertInitialBom);
            return keepingMarks.decode(bytes);
        }
        return QString::fromUtf8(bytes);
    }
    QString text(bytes.size() / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(text.data(), bytes.data(), size_t(text.size()) * sizeof(char16_t));
    return text;
}

qsizetype numberSize(qsizetype value)
{
    qsizetype size = 1;
    for (; value >= 0x80; value >>= 7)
        ++size;
    return size;
}

void putNumber(QByteArray &out, qsizetype value)
{
    for (; value >= 0x80; value >>= 7)
        out.append(char(0x80 | (value & 0x7f)));
    out.append(char(value));
}

// A number written by putNumber, read no further than `end`; -1 when it
// does not end there or is larger than any a block holds.
qsizetype takeNumber(const char *&at, const char *end)
{
    qsizetype value = 0;
    for (int shift = 0; at < end && shift < 63; shift += 7) {
        const uchar byte = uchar(*at++);
        value |= qsizetype(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return value;
    }
    return -1;
}

} // namespace

DigestText::DigestText(const QString &text)
{
    m_form = parse(text, m_bytes);
    if (m_form == Form::Text)
        m_text = text;
}

DigestText::Form DigestText::parse(QStringView text, uchar (&bytes)[16])
{
    if (text.isEmpty())
        return Form::Empty;
    if (text.size() != 2 * qsizetype(sizeof bytes))
        return Form::Text;
    bool lower = false;
    bool upper = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int value = -1;
        if (c >= u'0' && c <= u'9') {
            value = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            value = c - u'a' + 10;
            lower = true;
        } else if (c >= u'A' && c <= u'F') {
            value = c - u'A' + 10;
            upper = true;
        }
        if (value < 0 || (lower && upper))
            return Form::Text;
        bytes[i / 2] = uchar(i % 2 ? bytes[i / 2] | value : value << 4);
    }
    return upper ? Form::Upper : Form::Lower;
}

QString DigestText::text() const
{
    if (m_form == Form::Empty || m_form == Form::Text)
        return m_text;
    const char *digits = m_form == Form::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    QString text(2 * qsizetype(sizeof m_bytes), Qt::Uninitialized);
    QChar *out = text.data();
    for (const uchar byte : m_bytes) {
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 15]);
    }
    return text;
}

struct FindingList::Data
{
    // Where a group's first record stands.
    struct Place
    {
        quint32 block;
        quint32 offset;
    };
    std::vector<QByteArray> blocks;
    std::vector<Place> groups;
    // The room the last block was made with: a record that does not fit
    // there begins the next block.
    qsizetype room = 0;
    qsizetype count = 0;
    qint64 pathLength = 0;
    QByteArray last; // the last path as stored
    QByteArray scratch;
    QByteArray text;
};

FindingList::FindingList() = default;
FindingList::FindingList(const FindingList &other) = default;
FindingList::FindingList(FindingList &&other) noexcept = default;
FindingList &FindingList::operator=(const FindingList &other) = default;
FindingList &FindingList::operator=(FindingList &&other) noexcept = default;
FindingList::~FindingList() = default;

FindingList::FindingList(std::initializer_list<Finding> findings)
{
    for (const Finding &finding : findings)
        append(finding);
}

qsizetype FindingList::size() const
{
    return d ? d->count : 0;
}

qint64 FindingList::pathLength() const
{
    return d ? d->pathLength : 0;
}

bool FindingList::isDetached() const
{
    return !d || d.use_count() == 1;
}

void FindingList::clear()
{
    d.reset();
}

FindingList::Data &FindingList::own()
{
    if (!d) {
        d = std::make_shared<Data>();
    } else if (d.use_count() > 1) {
        // The blocks are shared until one is written: only the last one is.
        d = std::make_shared<Data>(*d);
        if (!d->blocks.empty()) {
            QByteArray &last = d->blocks.back();
            QByteArray copy;
            copy.reserve(d->room);
            copy.append(last);
            last = std::move(copy);
        }
    }
    return *d;
}

void FindingList::append(const Finding &finding)
{
    const DigestText &digest = finding.digest;
    put(finding.path, digest.m_form, digest.m_bytes, digest.m_text);
}

void FindingList::append(QStringView path, QStringView digest)
{
    uchar bytes[16];
    const DigestText::Form form = DigestText::parse(digest, bytes);
    put(path, form, bytes, digest);
}

void FindingList::put(QStringView path, DigestText::Form form, const uchar *bytes, QStringView text)
{
    Data &data = own();
    const bool wide = storeText(data.scratch, path);
    const bool groupStart = data.count % kGroup == 0;
    // Bytes are shared whatever form the paths stand in: each record says its own.
    const qsizetype shared =
        groupStart ? 0
                   : std::mismatch(data.last.cbegin(), data.last.cend(), data.scratch.cbegin(), data.scratch.cend())
                             .first
                         - data.last.cbegin();
    const qsizetype rest = data.scratch.size() - shared;
    quint8 tag = quint8(form) | (wide ? TagWidePath : 0);
    // The form alone says how the digest stands: a text may take 16 bytes too.
    const bool hex = form == DigestText::Form::Lower || form == DigestText::Form::Upper;
    qsizetype digestSize = 0;
    if (hex) {
        digestSize = 16;
    } else if (form == DigestText::Form::Text) {
        if (storeText(data.text, text))
            tag |= TagWideText;
        digestSize = numberSize(data.text.size()) + data.text.size();
    }
    const qsizetype need = 1 + numberSize(shared) + numberSize(rest) + rest + digestSize;

    if (data.blocks.empty() || data.blocks.back().size() + need > data.room) {
        // Blocks grow to a large size; a record larger than that has a block
        // of its own, which takes nothing after it.
        const qsizetype grown = std::clamp(2 * data.room, kFirstBlock, kLargestBlock);
        data.room = std::max(grown, need);
        data.blocks.emplace_back();
        data.blocks.back().reserve(data.room);
    }
    QByteArray &block = data.blocks.back();
    if (groupStart)
        data.groups.push_back({quint32(data.blocks.size() - 1), quint32(block.size())});
    block.append(char(tag));
    putNumber(block, shared);
    putNumber(block, rest);
    block.append(data.scratch.constData() + shared, rest);
    if (hex) {
        block.append(reinterpret_cast<const char *>(bytes), 16);
    } else if (form == DigestText::Form::Text) {
        putNumber(block, data.text.size());
        block.append(data.text);
    }
    std::swap(data.last, data.scratch);
    ++data.count;
    data.pathLength += path.size();
}

Finding FindingList::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    Reader reader(*this);
    reader.readAt(index);
    return Finding{reader.path(), reader.digest()};
}

Finding FindingList::value(qsizetype index) const
{
    return index >= 0 && index < size() ? at(index) : Finding{};
}

FindingList::Reader::Reader(const FindingList &list)
    : m_data(list.d.get())
{
}

void FindingList::Reader::readAt(qsizetype index)
{
    // From the first finding of its group, which shares nothing with the one before.
    const Data::Place place = m_data->groups[size_t(index / kGroup)];
    m_index = index - index % kGroup;
    m_block = place.block;
    m_offset = place.offset;
    while (m_index <= index)
        next();
}

bool FindingList::Reader::next()
{
    if (!m_data || m_index >= m_data->count)
        return false;
    // Every length read back is held to the block it stands in: a record
    // that does not fit in it ends the reading instead of reading past it.
    const auto broken = [this] {
        Q_ASSERT_X(false, "FindingList::Reader", "a record does not fit in its block");
        m_index = m_data->count;
        return false;
    };
    if (m_offset >= m_data->blocks[m_block].size()) {
        if (m_block + 1 >= m_data->blocks.size())
            return broken();
        ++m_block;
        m_offset = 0;
    }
    const QByteArray &block = m_data->blocks[m_block];
    const char *at = block.constData() + m_offset;
    const char *const end = block.constData() + block.size();
    if (at >= end)
        return broken();
    m_tag = quint8(*at++);
    const qsizetype shared = takeNumber(at, end);
    const qsizetype rest = takeNumber(at, end);
    if (shared < 0 || rest < 0 || shared > m_bytes.size() || rest > end - at)
        return broken();
    m_bytes.truncate(shared);
    m_bytes.append(at, rest);
    at += rest;
    m_digest = at;
    switch (DigestText::Form(m_tag & TagFormMask)) {
    case DigestText::Form::Lower:
    case DigestText::Form::Upper:
        if (end - at < 16)
            return broken();
        at += 16;
        break;
    case DigestText::Form::Text: {
        const qsizetype size = takeNumber(at, end);
        if (size < 0 || size > end - at)
            return broken();
        at += size;
        break;
    }
    case DigestText::Form::Empty:
        break;
    }
    m_offset = at - block.constData();
    ++m_index;
    m_pathMade = false;
    return true;
}

const QString &FindingList::Reader::path() const
{
    if (!m_pathMade) {
        m_path = textOf(m_bytes, m_tag & TagWidePath);
        m_pathMade = true;
    }
    return m_path;
}

DigestText FindingList::Reader::digest() const
{
    DigestText digest;
    digest.m_form = DigestText::Form(m_tag & TagFormMask);
    if (digest.m_form == DigestText::Form::Lower || digest.m_form == DigestText::Form::Upper) {
        std::memcpy(digest.m_bytes, m_digest, sizeof digest.m_bytes);
    } else if (digest.m_form == DigestText::Form::Text) {
        // next() found the text's length and bytes inside the block.
        const char *at = m_digest;
        const qsizetype size = takeNumber(at, at + 10);
        digest.m_text = textOf(QByteArrayView(at, size), m_tag & TagWideText);
    }
    return digest;
}

FindingList::const_iterator::const_iterator(const FindingList &list, qsizetype index)
    : m_reader(list)
    , m_at(index)
{
    if (index < list.size())
        m_reader.readAt(index);
}

FindingList::const_iterator &FindingList::const_iterator::operator++()
{
    m_reader.next();
    ++m_at;
    return *this;
}

bool FindingList::storedPath(QByteArray &out, QStringView path)
{
    return storeText(out, path);
}

bool FindingList::Reader::pathStoredAs(const QByteArray &bytes, bool wide) const
{
    return bool(m_tag & TagWidePath) == wide && m_bytes == bytes;
}
