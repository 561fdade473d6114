// Text scanning for the OBJ and MTL readers: a file read in large blocks and
// scanned in memory, with the token, line and number rules both readers share.
//
// White space is a blank, a tab, a line feed, and a carriage return directly
// before a line feed; any other byte (NUL, a lone CR, ...) is an ordinary
// character. Tokens and lines may be of any length: nothing is truncated and
// nothing overruns. A failed number scan consumes only the white space before
// the item and leaves its target unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Bytes read per block; tests lower it to exercise block boundaries.
extern size_t moxScanBlockSize;

// One open file, or one byte range of it, and its block buffer. Owns the
// descriptor: it is closed when the scanner is dropped, on every path. Bytes
// are read at explicit offsets, so scanners of several ranges of one file
// read side by side.
struct MoxScanner {
    int fd = -1;
    std::string path;                // as shown in messages
    const char* read_failure = "";   // one-line format, with %s for path, printed when reading fails;
                                     // nullptr: nothing is printed, the failure is only thrown
    uint64_t size = 0;               // bytes in the file when it was opened
    uint64_t begin = 0;              // the range read: [begin, limit) of the file
    uint64_t limit = UINT64_MAX;
    uint64_t offset = 0;             // file offset of the next byte to read into the buffer
    std::vector<char> buffer;        // holds [pos, end) of the file; grows only for items longer than a block
    size_t pos = 0;
    size_t end = 0;
    bool eof = false;                // no bytes are left to read after end
    uint32_t line = 1;               // line number of the byte at pos

    MoxScanner() = default;
    MoxScanner(const MoxScanner&) = delete;
    MoxScanner& operator=(const MoxScanner&) = delete;
    ~MoxScanner();
};

// Opens path for reading; false when it cannot be opened or is a directory.
bool moxScanOpen(MoxScanner* scanner, const char* path, const char* read_failure);
// Opens bytes [begin, end) of the file that `file` has open as a scanner of
// their own, its end of file at end, its line count at 1, its buffer at
// most block bytes to start with. Reading failures throw MoxFailure without
// a message. False when the descriptor cannot be duplicated.
bool moxScanOpenRange(MoxScanner* part, const MoxScanner* file, uint64_t begin, uint64_t end, size_t block);
// Back to the start of the file (of the range), line 1. Reading failures print and throw.
void moxScanRewind(MoxScanner* scanner);

// Reads the next token into token; false when the file ends before one starts.
bool moxScanToken(MoxScanner* scanner, std::string* token);
// Discards the rest of the line, its line end included.
void moxScanSkipLine(MoxScanner* scanner);
// The rest of the line without its line end (LF, or CR LF), cut at a NUL byte.
void moxScanLine(MoxScanner* scanner, std::string* line);
// A name from the rest of the line: its second word, or its only word, or "".
void moxScanName(MoxScanner* scanner, std::string* name);

// Number scans: 1 when a value was assigned, 0 when the next item is not a
// number (it stays unread), -1 when the file ends before an item.
int moxScanFloat(MoxScanner* scanner, float* value);    // as scanf's "%f"
int moxScanInt(MoxScanner* scanner, int64_t* value);    // as scanf's "%d", saturating far beyond 32 bits
bool moxScanChar(MoxScanner* scanner, char c);          // consumes the next byte if it is c; no white space skipped

// In-memory parsers over [p, end): the position after the number, or p when
// no number starts at p.
const char* moxParseFloat(const char* p, const char* end, float* value);
// The same through strtof in the C locale, whatever locale the process is in;
// moxParseFloat's conversion where the standard library has no float from_chars.
const char* moxParseFloatC(const char* p, const char* end, float* value);
inline const char* moxParseInt(const char* p, const char* end, int64_t* value);

// How many of the eight bytes at p, first byte first, are leading ASCII
// digits (8 when all are). A borrow or carry from a byte that is not a
// digit only reaches the bytes after it, which are not looked at.
inline int moxLeadingDigits(const char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    const uint64_t other = ((v - 0x3030303030303030ull) | (v + 0x4646464646464646ull)) & 0x8080808080808080ull;
    return other ? __builtin_ctzll(other) / 8 : 8;
}

// The value of the n (1 to 7) decimal digits at p, eight bytes of which are readable.
inline uint32_t moxShortDigitsValue(const char* p, int n)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // The digits move to the top bytes; the bytes shifted in act as leading zeros.
    v = (v & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - n));
    v = (v * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    return uint32_t(((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
}

inline const char* moxParseInt(const char* p, const char* end, int64_t* value)
{
    const char* s = p;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) {
        negative = *s == '-';
        ++s;
    }
    if (s == end || *s < '0' || *s > '9')
        return p;
    // The usual index, up to seven digits with readable bytes after it, at once.
    if (end - s >= 8) {
        const int n = moxLeadingDigits(s);
        if (n < 8) {
            const int64_t v = moxShortDigitsValue(s, n);
            *value = negative ? -v : v;
            return s + n;
        }
    }
    // Saturates far beyond any count, so a huge index stays huge.
    constexpr int64_t limit = 100000000000000000;
    int64_t v = 0;
    while (s < end && *s >= '0' && *s <= '9') {
        if (v < limit)
            v = v * 10 + (*s - '0');
        ++s;
    }
    *value = negative ? -v : v;
    return s;
}

// An unsigned plain decimal of at most eight digits and no exponent, which
// one division of two exact floats rounds correctly; nullptr for any other
// text, or when the byte after it is not yet read.
inline const char* moxParsePlainFloat(const char* p, const char* end, float* value)
{
    static constexpr float powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f};
    static constexpr uint32_t scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // Both runs of digits eight bytes at a time when they are shorter than
    // eight and sixteen bytes are readable; else byte by byte below.
    if (end - p >= 17) {
        const int whole_digits = moxLeadingDigits(p);
        const char* f = p + whole_digits;
        const bool point = whole_digits < 8 && *f == '.';
        const int fraction_digits = point ? moxLeadingDigits(f + 1) : 0;
        if (whole_digits < 8 && fraction_digits < 8) {
            const int digits = whole_digits + fraction_digits;
            const char* d = point ? f + 1 + fraction_digits : f;
            if (digits == 0 || digits > 8)
                return nullptr;
            const uint32_t whole = whole_digits ? moxShortDigitsValue(p, whole_digits) : 0;
            const uint32_t part = fraction_digits ? moxShortDigitsValue(f + 1, fraction_digits) : 0;
            const uint32_t mantissa = whole * scales[fraction_digits] + part;
            const char next = *d;
            if (mantissa > (1u << 24) || next == 'e' || next == 'E' || next == 'x' || next == 'X')
                return nullptr;
            *value = float(mantissa) / powers_of_ten[fraction_digits];
            return d;
        }
    }
    const char* d = p;
    uint32_t mantissa = 0;
    int digits = 0;
    while (d < end && unsigned(*d - '0') < 10 && digits < 9) {
        mantissa = mantissa * 10 + uint32_t(*d++ - '0');
        ++digits;
    }
    int fraction = 0;
    if (d < end && *d == '.') {
        ++d;
        while (d < end && unsigned(*d - '0') < 10 && digits < 9) {
            mantissa = mantissa * 10 + uint32_t(*d++ - '0');
            ++digits;
            ++fraction;
        }
    }
    if (digits == 0 || digits > 8 || mantissa > (1u << 24) || d == end)
        return nullptr;
    char next = *d;
    if (unsigned(next - '0') < 10 || next == 'e' || next == 'E' || next == 'x' || next == 'X')
        return nullptr;
    *value = float(mantissa) / powers_of_ten[fraction];
    return d;
}

// Fast paths: the same scans done in place in the buffer. Each falls back to
// the exact function above, from an unchanged position, when its item comes
// near the end of the bytes read so far.
constexpr size_t mox_scan_margin = 64;

// The first byte past which a fast path does not start an item.
inline const char* moxScanLimit(const MoxScanner* s)
{
    return s->buffer.data() + (s->end > s->pos + mox_scan_margin ? s->end - mox_scan_margin : s->pos);
}

// Skips white space from p, counting line ends; nullptr at the limit.
inline const char* moxFastSkip(const char* p, const char* limit, uint32_t* lines)
{
    for (;;) {
        if (p >= limit)
            return nullptr;
        char c = *p;
        if (c == ' ' || c == '\t') {
            ++p;
        } else if (c == '\n') {
            ++p;
            ++*lines;
        } else if (c == '\r' && p[1] == '\n') {
            p += 2;
            ++*lines;
        } else {
            return p;
        }
    }
}

// The next token, in the buffer or else in spill; empty at the end of the file.
// Valid until the next call on the scanner.
inline std::string_view moxScanWord(MoxScanner* s, std::string* spill)
{
    const char* base = s->buffer.data();
    const char* limit = moxScanLimit(s);
    uint32_t lines = 0;
    const char* p = moxFastSkip(base + s->pos, limit, &lines);
    if (p) {
        const char* q = p;
        while (q < limit) {
            char c = *q;
            if (c == ' ' || c == '\t' || c == '\n' || (c == '\r' && q[1] == '\n'))
                break;
            ++q;
        }
        if (q < limit) {
            s->pos = size_t(q - base);
            s->line += lines;
            return std::string_view(p, size_t(q - p));
        }
    }
    if (!moxScanToken(s, spill))
        return std::string_view();
    return *spill;
}

inline int moxScanIntFast(MoxScanner* s, int64_t* value)
{
    const char* base = s->buffer.data();
    uint32_t lines = 0;
    const char* p = moxFastSkip(base + s->pos, moxScanLimit(s), &lines);
    if (p) {
        const char* e = base + s->end;
        int64_t v;
        const char* q = moxParseInt(p, e, &v);
        if (q < e) {
            s->pos = size_t(q - base);
            s->line += lines;
            if (q == p)
                return 0;
            *value = v;
            return 1;
        }
    }
    return moxScanInt(s, value);
}

inline int moxScanFloatFast(MoxScanner* s, float* value)
{
    const char* base = s->buffer.data();
    uint32_t lines = 0;
    const char* p = moxFastSkip(base + s->pos, moxScanLimit(s), &lines);
    if (p) {
        const char* e = base + s->end;
        float v;
        const char* q;
        if (*p == '-' && (q = moxParsePlainFloat(p + 1, e, &v)) != nullptr)
            v = -v;
        else if ((q = moxParsePlainFloat(p, e, &v)) == nullptr)
            q = moxParseFloat(p, e, &v);
        if (e - q > 16 && *q != '(') {
            s->pos = size_t(q - base);
            s->line += lines;
            if (q == p)
                return 0;
            *value = v;
            return 1;
        }
    }
    return moxScanFloat(s, value);
}

inline bool moxScanCharFast(MoxScanner* s, char c)
{
    if (s->pos < s->end) {
        if (s->buffer[s->pos] != c)
            return false;
        ++s->pos;
        return true;
    }
    return moxScanChar(s, c);
}
