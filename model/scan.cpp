// Text scanning shared by the OBJ and MTL readers: lines, names and floats.
#include "model/scan.h"

#include "model/file.h"

#include <charconv>
#include <cstdlib>

#if !(defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L)
#include <locale.h>
#endif

void mox_hold_text(std::string_view text, MoxFileBytes* bytes)
{
    bytes->copy.assign(text.size() + mox_text_padding, '\0');
    if (!text.empty())
        std::memcpy(bytes->copy.data(), text.data(), text.size());
    bytes->data = bytes->copy.data();
    bytes->size = text.size();
}

const char* mox_skip_space_from(const char* p)
{
    for (;;) {
        switch (*p) {
        case ' ':
        case '\t':
        case '\n':
            ++p;
            break;
        case '\r':
            if (p[1] != '\n')
                return p;
            p += 2;
            break;
        case '\\':
            if (p[1] == '\n')
                p += 2;
            else if (p[1] == '\r' && p[2] == '\n')
                p += 3;
            else
                return p;
            break;
        default:
            return p;
        }
    }
}

const char* mox_rest_of_line(const char* p, const char* end, std::string* line)
{
    line->clear();
    for (;;) {
        const void* found = std::memchr(p, '\n', size_t(end - p));
        const char* nl = found ? static_cast<const char*>(found) : end;
        const bool joined = found && mox_joined_at(p, nl);
        const char* stop = nl;
        if (joined)
            stop = nl[-1] == '\\' ? nl - 1 : nl - 2;
        else if (found && stop > p && stop[-1] == '\r')
            --stop;
        line->append(p, stop);
        if (!joined) {
            // A text ends at its first NUL byte.
            const size_t nul = line->find('\0');
            if (nul != std::string::npos)
                line->resize(nul);
            return found ? nl + 1 : end;
        }
        line->push_back(' ');
        p = nl + 1;
    }
}

const char* mox_rest_of_line_name(const char* p, const char* end, std::string* name)
{
    const char* after = mox_rest_of_line(p, end, name);
    // Take the second word, else the first.
    size_t begin[2] = {0, 0};
    size_t length[2] = {0, 0};
    int words = 0;
    size_t i = 0;
    const size_t n = name->size();
    const char* t = name->data();
    while (i < n && words < 2) {
        while (i < n && (t[i] == ' ' || t[i] == '\t'))
            ++i;
        if (i == n)
            break;
        const size_t start = i;
        while (i < n && t[i] != ' ' && t[i] != '\t')
            ++i;
        begin[words] = start;
        length[words] = i - start;
        ++words;
    }
    if (words == 0)
        name->clear();
    else
        *name = name->substr(begin[words - 1], length[words - 1]);
    return after;
}

namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// For a number that from_chars found out of float's range: whether its
// magnitude is at least 1 (it overflows to infinity) rather than below 1 (it
// underflows to zero). [s, stop) is the number without its sign; hex tells
// whether it is written in hexadecimal (without its 0x).
bool magnitude_above_one(const char* s, const char* stop, bool hex)
{
    auto digit_value = [hex](char c) { return hex && !(c >= '0' && c <= '9') ? (c | 0x20) - 'a' + 10 : c - '0'; };
    auto is_digit = [hex](char c) { return hex ? is_hex_digit(c) : c >= '0' && c <= '9'; };
    // The place of the first non-zero digit: digits before the point count
    // up from 1, digits after it down from 0.
    long place = 0;
    bool found = false, point = false;
    const char* p = s;
    for (; p < stop && (is_digit(*p) || (*p == '.' && !point)); ++p) {
        if (*p == '.') {
            point = true;
        } else if (!found) {
            if (digit_value(*p) != 0) {
                found = true;
                if (!point)
                    ++place;
            } else if (point) {
                --place;
            }
        } else if (!point) {
            ++place;
        }
    }
    long exponent = 0;
    if (p < stop && (*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P')) {
        ++p;
        const bool negative = p < stop && *p == '-';
        if (p < stop && (*p == '+' || *p == '-'))
            ++p;
        for (; p < stop && *p >= '0' && *p <= '9'; ++p)
            if (exponent < 100000000)
                exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    // A hexadecimal exponent counts powers of two, a digit four of them.
    const long order = hex ? 4 * place + exponent : place + exponent;
    return order > 0;
}

#else

// Without float from_chars (GCC 10): strtof in the C locale, on a copy of
// the run of bytes that can belong to a number.
const char* parse_with_strtof(const char* p, const char* end, float* value)
{
    const char* stop_at = p;
    auto may_belong = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
               c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
    };
    while (stop_at < end && may_belong(*stop_at))
        ++stop_at;
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string copy(p, stop_at);
    char* stop = nullptr;
    const float v = strtof_l(copy.c_str(), &stop, c_locale);
    if (stop == copy.c_str())
        return p;
    *value = v;
    return p + (stop - copy.c_str());
}

#endif

}  // namespace

const char* mox_parse_float(const char* p, const char* end, float* value)
{
    const char* s = p;
    const bool negative = s < end && *s == '-';
    if (s < end && (*s == '+' || *s == '-'))
        ++s;
    // strtof would skip white space and take a second sign; neither starts a number here.
    if (s == end || *s == '+' || *s == '-' || *s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' ||
        *s == '\f')
        return p;
    if (const char* plain = mox_parse_plain_float(s, value)) {
        if (negative)
            *value = -*value;
        return plain;
    }
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    float v = 0.0f;
    std::from_chars_result r;
    const bool hex = end - s >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
                     (is_hex_digit(s[2]) || (s[2] == '.' && end - s >= 4 && is_hex_digit(s[3])));
    if (hex)
        r = std::from_chars(s + 2, end, v, std::chars_format::hex);
    else
        r = std::from_chars(s, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return p;
    if (r.ec == std::errc::result_out_of_range) {
        // As strtof gives it: infinity for overflow, zero for underflow.
        v = magnitude_above_one(hex ? s + 2 : s, r.ptr, hex) ? __builtin_huge_valf() : 0.0f;
    }
    *value = negative ? -v : v;
    return r.ptr;
#else
    return parse_with_strtof(p, end, value);
#endif
}
