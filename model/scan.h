// Text scanning for the OBJ and MTL readers, over a whole file's bytes in
// memory (model/file.h): every scan is a walk of a pointer.
//
// White space is a blank, a tab, a line feed, a carriage return directly
// before a line feed, and a backslash directly before a line end (LF or
// CR LF), which joins its line with the next. Any other byte (NUL, a lone
// CR, ...) is an ordinary character. The text is followed by zero bytes, so
// that skipping white space, digits or a number stops at its end by itself,
// and eight bytes may be read at once anywhere in it; only a token, which
// may hold NUL bytes of the file, looks for the end. Tokens and lines may be
// of any length. A failed number scan consumes only the white space before
// the item and leaves its target unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The file's bytes after a UTF-8 byte-order mark, if it starts with one.
inline const char* mox_skip_byte_order_mark(const char* begin, const char* end)
{
    return end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0 ? begin + 3 : begin;
}

// Whether the backslash at p joins its line with the next.
inline bool mox_joins_lines(const char* p)
{
    return p[1] == '\n' || (p[1] == '\r' && p[2] == '\n');
}

// What a byte is to the scans: ordinary, white space on its own (blank,
// tab, LF), or a byte whose meaning the next ones decide (CR, backslash, NUL).
enum MoxByteKind : unsigned char { mox_ordinary, mox_space, mox_depends };

struct MoxByteKinds {
    MoxByteKind of[256];
    constexpr MoxByteKinds() : of()
    {
        of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] =
            of[static_cast<unsigned char>('\n')] = mox_space;
        of[static_cast<unsigned char>('\r')] = of[static_cast<unsigned char>('\\')] = of[0] = mox_depends;
    }
};
inline constexpr MoxByteKinds mox_byte_kinds{};

inline MoxByteKind mox_kind_of(char c)
{
    return mox_byte_kinds.of[static_cast<unsigned char>(c)];
}

// The first byte at or after p that is not white space.
const char* mox_skip_space_from(const char* p);
inline __attribute__((always_inline)) const char* mox_skip_space(const char* p)
{
    while (mox_kind_of(*p) == mox_space)
        ++p;
    return mox_kind_of(*p) == mox_ordinary ? p : mox_skip_space_from(p);
}

// The end of the token that starts at p: the next white space, or end.
inline const char* mox_token_end(const char* p, const char* end)
{
    for (;; ++p) {
        const MoxByteKind kind = mox_kind_of(*p);
        if (kind == mox_ordinary)
            continue;
        if (kind == mox_space)
            return p;
        const char c = *p;
        if ((c == '\r' && p[1] == '\n') || (c == '\\' && mox_joins_lines(p)) || (c == '\0' && p == end))
            return p;
    }
}

// Sixteen bytes at once, through the compiler's vector types (SSE2 on x86,
// NEON on ARM, plain code elsewhere).
typedef unsigned char MoxBytes16 __attribute__((vector_size(16)));

inline MoxBytes16 mox_load16(const char* p)
{
    MoxBytes16 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// The bits of a comparison's result, one per byte (bit i for byte i).
inline unsigned mox_bits16(MoxBytes16 comparison)
{
#ifdef __SSE2__
    return unsigned(__builtin_ia32_pmovmskb128(reinterpret_cast<__attribute__((vector_size(16))) char&>(comparison)));
#endif
    uint64_t low, high;
    std::memcpy(&low, &comparison, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&comparison) + 8, 8);
    // Each byte is 0 or 0xFF: the multiply gathers their top bits into the top byte.
    constexpr uint64_t tops = 0x8080808080808080ull, gather = 0x0002040810204081ull;
    return unsigned(((low & tops) * gather) >> 56) | unsigned(((high & tops) * gather) >> 56) << 8;
}

// The number of bits set in x.
inline int mox_count_bits(uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}

// Whether the line feed at nl, at or after p, is joined to the next line by
// a backslash at or after p.
inline bool mox_joined_at(const char* p, const char* nl)
{
    return (nl - p >= 1 && nl[-1] == '\\') || (nl - p >= 2 && nl[-1] == '\r' && nl[-2] == '\\');
}

// The position after the end of the line that p is in, the lines it is
// joined to included; end when the text ends first.
inline const char* mox_skip_line(const char* p, const char* end)
{
    // Sixteen bytes at a time: most lines are short. The padding after the
    // text holds no line feed, so a search that passes the end stops there.
    for (const char* from = p;; from += 16) {
        const unsigned line_feeds = mox_bits16(mox_load16(from) == '\n');
        if (!line_feeds) {
            if (from + 16 >= end)
                return end;
            continue;
        }
        const char* at = from + __builtin_ctz(line_feeds);
        if (at >= end)
            return end;
        if (!mox_joined_at(p, at))
            return at + 1;
        from = at + 1 - 16;
    }
}

// The rest of the line from p without its line end, cut at its first NUL
// byte; a backslash and line end that join it to the next line read as one
// blank. Gives the position after the line end (or end).
const char* mox_rest_of_line(const char* p, const char* end, std::string* line);

// A name from the rest of the line: its second word, or its only word, or
// "". Words are separated by blanks and tabs.
const char* mox_rest_of_line_name(const char* p, const char* end, std::string* name);

// The first byte at or after p that is not an ASCII digit.
inline const char* mox_digits_end(const char* p)
{
    while (unsigned(*p - '0') < 10)
        ++p;
    return p;
}

// Appends the decimal digits at p to *value, one by one (value * 10 +
// digit, wrapping past nine digits): the first byte after them.
inline const char* mox_append_digits(const char* p, uint32_t* value)
{
    uint32_t v = *value;
    for (unsigned digit; (digit = unsigned(*p - '0')) < 10; ++p)
        v = v * 10 + digit;
    *value = v;
    return p;
}

// A decimal integer with an optional sign at p, as scanf's "%d" reads one,
// saturating far beyond 32 bits so that a huge index stays huge: the
// position after it, or p when none starts there. Digit by digit: the
// branches on where a number ends are predicted, and the pointer is then
// not held up by its value.
inline __attribute__((always_inline)) const char* mox_parse_int(const char* p, int64_t* value)
{
    const char* s = p;
    const bool negative = *s == '-';
    if (*s == '+' || *s == '-')
        ++s;
    if (unsigned(*s - '0') >= 10)
        return p;
    constexpr int64_t limit = 100000000000000000;
    int64_t v = 0;
    for (unsigned d; (d = unsigned(*s - '0')) < 10; ++s)
        if (v < limit)
            v = v * 10 + d;
    *value = negative ? -v : v;
    return s;
}

// Where the integer that mox_parse_int would read at p ends, without its value.
inline __attribute__((always_inline)) const char* mox_skip_int(const char* p)
{
    const char* s = p + (*p == '+' || *p == '-');
    const char* after = mox_digits_end(s);
    return after == s ? p : after;
}

// An unsigned plain decimal of at most eight digits and no exponent, which
// one division of two exact floats rounds correctly: the position after it,
// or nullptr for any other text.
inline const char* mox_parse_plain_float(const char* p, float* value)
{
    static constexpr float powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f};
    // The digits side by side, without the point (a long run wraps, and is
    // then not taken).
    uint32_t mantissa = 0;
    const char* d = mox_append_digits(p, &mantissa);
    const int whole_digits = int(d - p);
    int fraction_digits = 0;
    if (*d == '.') {
        const char* fraction = d + 1;
        d = mox_append_digits(fraction, &mantissa);
        fraction_digits = int(d - fraction);
    }
    const int digits = whole_digits + fraction_digits;
    if (whole_digits >= 8 || fraction_digits >= 8 || digits == 0 || digits > 8)
        return nullptr;
    const char next = char(*d | 0x20);  // lower case
    if (mantissa > (1u << 24) || next == 'e' || next == 'x')
        return nullptr;
    *value = float(mantissa) / powers_of_ten[fraction_digits];
    return d;
}

// A float at p, as strtof reads one in the C locale whatever locale the
// process is in (scanf's "%f"): decimal with an optional sign, fraction and
// exponent, hexadecimal, inf, infinity, nan and nan(...). The position after
// it, or p when none starts there. end is the end of the text.
const char* mox_parse_float(const char* p, const char* end, float* value);

// Number scans after white space; *p moves past what was read, or past the
// white space alone when no number follows. True when a value was assigned.
inline bool mox_scan_int(const char** p, int64_t* value)
{
    const char* s = mox_skip_space(*p);
    *p = mox_parse_int(s, value);
    return *p != s;
}

inline bool mox_scan_float(const char** p, const char* end, float* value)
{
    const char* s = mox_skip_space(*p);
    const char* q;
    float v;
    if (*s == '-' && (q = mox_parse_plain_float(s + 1, &v)) != nullptr)
        v = -v;
    else if ((q = mox_parse_plain_float(s, &v)) == nullptr)
        q = mox_parse_float(s, end, &v);
    *p = q;
    if (q == s)
        return false;
    *value = v;
    return true;
}

// The line number of the byte at p: 1 plus the line feeds before it.
inline uint32_t mox_line_at(const char* begin, const char* p)
{
    uint32_t lines = 1;
    for (const char* q = begin; (q = static_cast<const char*>(std::memchr(q, '\n', size_t(p - q)))) != nullptr; ++q)
        ++lines;
    return lines;
}
