// The MD5 digest of a text, as the language file's check computes it.

#pragma once

// MD5 digest of a text, as the language file's check computes it. The text
// becomes its Windows-1252 bytes. The digest is RFC 1321 MD5 of those bytes
// except for the padding of some lengths: a last partial block of exactly 56
// bytes gets no 0x80 byte, and above 64 bytes a last partial block of 57 to 63
// bytes gets no padding, its bytes from position 56 on being replaced by the
// length. Language files carry digests made this way.

#include <QString>

#include <array>
#include <cstdint>

class cMD5
{
public:
    // 32 lower-case hexadecimal digits. Throws std::overflow_error for a text
    // of 32,768 characters or more and for a character that Windows-1252 has
    // no byte for. The next call starts afresh.
    QString CalculateMD5(const QString &message);

private:
    void md5Init();
    void md5Update(const std::uint8_t *bytes, std::int32_t count);
    void md5Final();
    void md5Transform();

    std::int32_t m_count = 0;
    std::array<std::uint32_t, 4> m_state{};
    std::array<std::uint8_t, 64> m_buffer{};
};
