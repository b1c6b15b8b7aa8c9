// The MD5 digest of a text, as the language file's check computes it.

#include "app/core/md5.h"

#include "app/core/textcodec.h"

#include <QByteArray>

#include <cstring>
#include <stdexcept>

namespace {

// One constant per step, added in step `step` of md5Transform.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts by round and by step within the round, used as kShift[round][step % 4].
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr std::uint32_t rotateLeft(std::uint32_t value, int amount)
{
    // A rotation by 0 is handled apart, as shifting a 32-bit value by 32 would be undefined.
    amount &= 31;
    return amount == 0 ? value : (value << amount) | (value >> (32 - amount));
}

} // namespace

// Starts a digest by resetting byte count, state words and block buffer; CalculateMD5 calls it
// first, so the object can be used again.
void cMD5::md5Init()
{
    m_count = 0;
    m_state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    m_buffer.fill(0);
}

void cMD5::md5Transform()
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Each word is read little-endian: buffer bytes 0 to 3 give x[0], byte 0 lowest.
        x[i] = std::uint32_t(m_buffer[4 * i]) | (std::uint32_t(m_buffer[4 * i + 1]) << 8)
               | (std::uint32_t(m_buffer[4 * i + 2]) << 16) | (std::uint32_t(m_buffer[4 * i + 3]) << 24);
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        std::uint32_t f;
        int word;
        // Each round of 16 steps has its own mixing function and word order; step 17, in round 1,
        // uses word (5·17+1) % 16 = 6.
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            word = step;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            word = (5 * step + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * step + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * step) % 16;
            break;
        }
        const std::uint32_t next = b + rotateLeft(a + f + x[word] + kSine[step], kShift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the state carried over from earlier blocks.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

// Feeds `count` bytes. The counter follows `count` also when it is zero or
// negative; then no byte is used.
void cMD5::md5Update(const std::uint8_t *bytes, std::int32_t count)
{
    // The fill of the buffer before this call, taken from the byte count before it is raised.
    std::int32_t index = m_count % 64;
    if (index < 0)
        index += 64;
    const std::int32_t room = 64 - index;
    m_count += count;

    std::int32_t used = 0;
    // Example: with 60 bytes buffered and 10 fed, 4 complete the block and are transformed, the
    // other 6 go to the buffer's start.
    if (count >= room) {
        std::memcpy(m_buffer.data() + index, bytes, size_t(room));
        md5Transform();
        used = room;
        while (used + 64 <= count) {
            std::memcpy(m_buffer.data(), bytes + used, 64);
            md5Transform();
            used += 64;
        }
        index = 0;
    }
    if (count > used)
        std::memcpy(m_buffer.data() + index, bytes + used, size_t(count - used));
}

void cMD5::md5Final()
{
    const std::int32_t n = m_count;
    const std::uint32_t bits = std::uint32_t(n) * 8u;
    // Padding is the byte 0x80 followed by zeros. Example: 3 message bytes give c = 3, so 53
    // padding bytes bring the count to 56 and the 8 length bytes complete one block.
    std::uint8_t pad[128] = {0x80};
    const std::int32_t c = n % 64;
    if (c <= 56)
        md5Update(pad, 56 - c);
    else
        md5Update(pad, 120 - n);

    // The bit count, low byte first; the upper four bytes stay zero.
    const std::uint8_t length[8] = {
        std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16), std::uint8_t(bits >> 24), 0, 0, 0, 0};
    md5Update(length, 8);
}

QString cMD5::CalculateMD5(const QString &message)
{
    // Texts of 32768 characters or more, and characters without a Windows-1252 byte, throw
    // std::overflow_error; the digest is taken over the Windows-1252 bytes.
    if (message.size() >= 32768)
        throw std::overflow_error("text too long for its digest");
    bool ok = true;
    const QByteArray bytes = toWindows1252(message, &ok);
    if (!ok)
        throw std::overflow_error("character without a single-byte code");

    md5Init();
    md5Update(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::int32_t(bytes.size()));
    md5Final();

    static const char hex[] = "0123456789abcdef";
    QString digest;
    digest.reserve(32);
    // Each state word gives its bytes lowest first, each as two lower-case digits, high one first:
    // 4 words × 4 bytes × 2 = 32 digits.
    for (const std::uint32_t word : m_state) {
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = std::uint8_t(word >> (8 * i));
            digest += QLatin1Char(hex[b >> 4]);
            digest += QLatin1Char(hex[b & 15]);
        }
    }
    return digest;
}
