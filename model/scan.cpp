// Block-buffered text scanning shared by the OBJ and MTL readers.
#include "model/scan.h"

#include "model/mox.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

size_t moxScanBlockSize = size_t(1) << 20;

// Room kept ahead of a number before it is parsed in place, and the slack a
// parsed number must leave before the buffer's end for its end to be final.
constexpr size_t number_lookahead = 64;
constexpr size_t number_slack = 16;

MoxScanner::~MoxScanner()
{
    if (fd >= 0)
        close(fd);
}

[[noreturn]] static void fail_reading(MoxScanner* s)
{
    if (s->read_failure)
        std::fprintf(stderr, s->read_failure, s->path.c_str());
    throw MoxFailure{1};
}

// A buffer for `bytes` bytes to read: a block, or less for a small range, in
// which the read that finds its end comes back empty. A small model or
// material library costs no block of memory. A buffer handed on from an
// earlier scanner is reused as it is: only the bytes read into it count.
static void size_buffer(MoxScanner* s, uint64_t bytes, size_t block)
{
    size_t size = std::min(block, moxScanBlockSize);
    if (size == 0)
        size = 1;
    if (bytes + 1 < size)
        size = size_t(bytes) + 1;
    s->buffer.resize(size);
    s->pos = s->end = 0;
    s->eof = false;
    s->line = 1;
}

bool moxScanOpen(MoxScanner* s, const char* path, const char* read_failure)
{
    // Only regular files are read: a directory, a device such as /dev/zero
    // or a pipe named by a model would never end or never start. O_NONBLOCK
    // keeps opening a pipe from waiting for a writer.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    s->fd = fd;
    s->path = path;
    s->read_failure = read_failure;
    s->size = info.st_size > 0 ? uint64_t(info.st_size) : 0;
    s->begin = s->offset = 0;
    s->limit = UINT64_MAX;
    size_buffer(s, s->size, moxScanBlockSize);
    return true;
}

bool moxScanOpenRange(MoxScanner* part, const MoxScanner* file, uint64_t begin, uint64_t end, size_t block)
{
    int fd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (part->fd >= 0)
        close(part->fd);
    part->fd = fd;
    part->path = file->path;
    part->read_failure = nullptr;
    part->size = file->size;
    part->begin = part->offset = begin;
    part->limit = end;
    const uint64_t last = end < file->size ? end : file->size;
    size_buffer(part, last > begin ? last - begin : 0, block);
    return true;
}

void moxScanRewind(MoxScanner* s)
{
    s->offset = s->begin;
    s->pos = s->end = 0;
    s->eof = false;
    s->line = 1;
}

// Keeps the unread bytes, moving them to the front, and reads what fits
// after them; the buffer doubles only when unread bytes fill it. False when
// no byte was added (end of file).
static bool more(MoxScanner* s)
{
    if (s->eof)
        return false;
    size_t live = s->end - s->pos;
    if (s->pos > 0) {
        std::memmove(s->buffer.data(), s->buffer.data() + s->pos, live);
        s->pos = 0;
        s->end = live;
    }
    if (s->end == s->buffer.size())
        s->buffer.resize(s->buffer.size() * 2);
    size_t room = s->buffer.size() - s->end;
    if (room > moxScanBlockSize && moxScanBlockSize > 0 && live < moxScanBlockSize)
        room = moxScanBlockSize;
    if (room > s->limit - s->offset)
        room = size_t(s->limit - s->offset);
    ssize_t n = 0;
    if (room > 0) {
        do
            n = pread(s->fd, s->buffer.data() + s->end, room, off_t(s->offset));
        while (n < 0 && errno == EINTR);
    }
    if (n < 0)
        fail_reading(s);
    if (n == 0) {
        s->eof = true;
        return false;
    }
    s->end += size_t(n);
    s->offset += uint64_t(n);
    return true;
}

// Skips white space; false when the file ends first.
static bool skip_space(MoxScanner* s)
{
    for (;;) {
        const char* b = s->buffer.data();
        size_t p = s->pos;
        size_t e = s->end;
        while (p < e) {
            char c = b[p];
            if (c == ' ' || c == '\t') {
                ++p;
            } else if (c == '\n') {
                ++p;
                ++s->line;
            } else if (c == '\r' && p + 1 < e) {
                if (b[p + 1] != '\n') {
                    s->pos = p;
                    return true;
                }
                p += 2;
                ++s->line;
            } else if (c == '\r') {
                break;  // a CR ending the buffer: its next byte decides
            } else {
                s->pos = p;
                return true;
            }
        }
        s->pos = p;
        if (!more(s))
            return s->pos < s->end;  // a lone CR at the very end is a character
    }
}

bool moxScanToken(MoxScanner* s, std::string* token)
{
    token->clear();
    if (!skip_space(s))
        return false;
    for (;;) {
        const char* b = s->buffer.data();
        size_t p = s->pos;
        size_t e = s->end;
        bool done = false;
        while (p < e) {
            char c = b[p];
            if (c == ' ' || c == '\t' || c == '\n') {
                done = true;
                break;
            }
            if (c == '\r') {
                if (p + 1 == e)
                    break;  // undecided until the next byte is read
                if (b[p + 1] == '\n') {
                    done = true;
                    break;
                }
            }
            ++p;
        }
        token->append(b + s->pos, p - s->pos);
        s->pos = p;
        if (done)
            return true;
        if (!more(s)) {
            token->append(s->buffer.data() + s->pos, s->end - s->pos);
            s->pos = s->end;
            return true;
        }
    }
}

void moxScanSkipLine(MoxScanner* s)
{
    for (;;) {
        const char* b = s->buffer.data();
        const void* nl = std::memchr(b + s->pos, '\n', s->end - s->pos);
        if (nl) {
            s->pos = size_t(static_cast<const char*>(nl) - b) + 1;
            ++s->line;
            return;
        }
        s->pos = s->end;
        if (!more(s))
            return;
    }
}

void moxScanLine(MoxScanner* s, std::string* line)
{
    line->clear();
    for (;;) {
        const char* b = s->buffer.data();
        const void* nl = std::memchr(b + s->pos, '\n', s->end - s->pos);
        if (nl) {
            size_t at = size_t(static_cast<const char*>(nl) - b);
            line->append(b + s->pos, at - s->pos);
            s->pos = at + 1;
            ++s->line;
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            break;
        }
        line->append(b + s->pos, s->end - s->pos);
        s->pos = s->end;
        if (!more(s))
            break;
    }
    // A text ends at its first NUL byte.
    size_t nul = line->find('\0');
    if (nul != std::string::npos)
        line->resize(nul);
}

void moxScanName(MoxScanner* s, std::string* name)
{
    moxScanLine(s, name);
    // Words are separated by blanks and tabs; take the second, else the first.
    size_t begin[2] = {0, 0};
    size_t length[2] = {0, 0};
    int words = 0;
    size_t i = 0;
    size_t n = name->size();
    const char* t = name->data();
    while (i < n && words < 2) {
        while (i < n && (t[i] == ' ' || t[i] == '\t'))
            ++i;
        if (i == n)
            break;
        size_t start = i;
        while (i < n && t[i] != ' ' && t[i] != '\t')
            ++i;
        begin[words] = start;
        length[words] = i - start;
        ++words;
    }
    if (words == 0) {
        name->clear();
        return;
    }
    int w = words - 1;
    *name = name->substr(begin[w], length[w]);
}

const char* moxParseFloat(const char* p, const char* end, float* value)
{
    const char* s = p;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) {
        negative = *s == '-';
        ++s;
    }
    if (s == end || *s == '+' || *s == '-')
        return p;
    if (const char* plain = moxParsePlainFloat(s, end, value)) {
        if (negative)
            *value = -*value;
        return plain;
    }
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto is_hex_digit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    float v = 0.0f;
    std::from_chars_result r;
    bool hex = end - s >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
               (is_hex_digit(s[2]) || (s[2] == '.' && end - s >= 4 && is_hex_digit(s[3])));
    if (hex)
        r = std::from_chars(s + 2, end, v, std::chars_format::hex);
    else
        r = std::from_chars(s, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return p;
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow and underflow come out as strtof gives them (inf, 0 or a subnormal).
        return moxParseFloatC(p, r.ptr, value);
    }
    *value = negative ? -v : v;
    return r.ptr;
#else
    return moxParseFloatC(p, end, value);
#endif
}

const char* moxParseFloatC(const char* p, const char* end, float* value)
{
    // strtof would skip white space and take a second sign; neither starts a number here.
    const char* s = p;
    if (s < end && (*s == '+' || *s == '-'))
        ++s;
    if (s == end || *s == '+' || *s == '-' || *s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' ||
        *s == '\v' || *s == '\f')
        return p;
    // Only letters, digits and . + - ( ) _ can belong to a number (hex, inf, nan(...)).
    const char* stop_at = s;
    auto may_belong = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
               c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
    };
    while (stop_at < end && may_belong(*stop_at))
        ++stop_at;
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::string copy(p, stop_at);
    char* stop = nullptr;
    float v = strtof_l(copy.c_str(), &stop, c_locale);
    if (stop == copy.c_str())
        return p;
    *value = v;
    return p + (stop - copy.c_str());
}

// Reads until the run of non-white bytes at pos is wholly in the buffer.
static void ensure_run(MoxScanner* s)
{
    size_t offset = 0;
    for (;;) {
        const char* b = s->buffer.data();
        size_t p = s->pos + offset;
        size_t e = s->end;
        for (; p < e; ++p) {
            char c = b[p];
            if (c == ' ' || c == '\t' || c == '\n')
                return;
            if (c == '\r') {
                if (p + 1 == e)
                    break;
                if (b[p + 1] == '\n')
                    return;
            }
        }
        offset = p - s->pos;
        if (!more(s))
            return;
    }
}

// Scans one number with parse, after skipping white space. When the number
// may run on past the bytes at hand (runs_on), the whole run is brought into
// the buffer and parsed again. A failed scan leaves *value unchanged.
template <typename T, typename Parse, typename RunsOn>
static int scan_number(MoxScanner* s, T* value, Parse parse, RunsOn runs_on)
{
    if (!skip_space(s))
        return -1;
    if (s->end - s->pos < number_lookahead && !s->eof)
        more(s);
    const char* p = s->buffer.data() + s->pos;
    const char* e = s->buffer.data() + s->end;
    T v = 0;
    const char* q = parse(p, e, &v);
    if (!s->eof && runs_on(q, e)) {
        ensure_run(s);
        p = s->buffer.data() + s->pos;
        e = s->buffer.data() + s->end;
        q = parse(p, e, &v);
    }
    if (q == p)
        return 0;
    *value = v;
    s->pos += size_t(q - p);
    return 1;
}

int moxScanFloat(MoxScanner* s, float* value)
{
    // Digits may follow within the slack, and "nan(" takes a parenthesised tail.
    return scan_number(s, value, moxParseFloat, [](const char* q, const char* e) {
        return size_t(e - q) < number_slack || (q < e && *q == '(');
    });
}

int moxScanInt(MoxScanner* s, int64_t* value)
{
    return scan_number(s, value, moxParseInt, [](const char* q, const char* e) { return e - q < 2; });
}

bool moxScanChar(MoxScanner* s, char c)
{
    if (s->pos == s->end && !more(s))
        return false;
    if (s->buffer[s->pos] != c)
        return false;
    ++s->pos;
    return true;
}
