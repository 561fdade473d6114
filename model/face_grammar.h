// The face grammar of the OBJ reader, internal to the model library: how a
// face line's corners are read, once, for both passes.
//
// The general grammar (read_face) reads any face: the first corner is a
// token whose shape chooses the face's syntax ("%d", "%d/%d", "%d/%d/%d" or
// "%d//%d"); the second and third corners are scanned with that syntax
// (one that is missing keeps the values of the corner before it); further
// corners are scanned while a scan assigns a value. Scans skip white space,
// line ends included, so a face ends at the first item that is not a corner.
//
// A plain face line is the one shape of face line that can be read faster
// without changing what it gives: after the keyword, nothing but blanks and
// corners up to the line end (LF, or CR LF), and a next line that starts
// with a letter or '#', into which no scan reads on. Its corners are its
// runs of digits and slashes. When they all have the first corner's shape
// and their indices are unsigned, the general grammar reads exactly these
// corners with exactly these values (the table test of face_grammar_test
// shows it for every kind of face line). The fast recognisers:
//
// - plain_face_corners counts a plain line's corners by its runs, 64 bytes
//   at a time, without looking at their shapes (the counting pass);
// - plain_corners reads a plain line's corners when they all have one given
//   shape, giving nullptr for any other line (the filling pass).
//
// A plain line whose corners change shape along it (a malformed file) is
// counted by its runs but read by the general grammar; the filling pass
// finds out when the two disagree (see obj_reader.cpp).
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "model/scan.h"

// The four face syntaxes, named by the values a corner gives.
enum class FaceSyntax { vertex, vertex_texcoord, vertex_texcoord_normal, vertex_normal };

// One corner's values as scanned: vertex, texture coordinate, normal.
struct Corner {
    int64_t v = 0;
    int64_t t = 0;
    int64_t n = 0;
};

constexpr bool gives_texcoord(FaceSyntax syntax)
{
    return syntax == FaceSyntax::vertex_texcoord || syntax == FaceSyntax::vertex_texcoord_normal;
}

constexpr bool gives_normal(FaceSyntax syntax)
{
    return syntax == FaceSyntax::vertex_normal || syntax == FaceSyntax::vertex_texcoord_normal;
}

// --- The general grammar ---------------------------------------------------

// Scans a corner of syntax S from *at: the number of values assigned; *at
// moves past what was read. The slashes must follow the integer before them
// directly; an integer may follow white space, except inside a token
// (in_token), which holds none. Without keep, only where the values end is
// found (the counting pass).
template <FaceSyntax S, bool in_token, bool keep>
inline __attribute__((always_inline)) int scan_corner(const char** at, Corner* corner)
{
    auto skip = [](const char* p) { return in_token ? p : mox_skip_space(p); };
    auto integer = [](const char* p, int64_t* value) { return keep ? mox_parse_int(p, value) : mox_skip_int(p); };
    const char* p = skip(*at);
    int64_t x = 0;
    const char* q = integer(p, &x);
    *at = q;
    if (q == p)
        return 0;
    corner->v = x;
    if constexpr (S == FaceSyntax::vertex) {
        return 1;
    } else if constexpr (S == FaceSyntax::vertex_normal) {
        if (q[0] != '/')
            return 1;
        if (q[1] != '/') {
            *at = q + 1;
            return 1;
        }
        p = skip(q + 2);
        *at = q = integer(p, &x);
        if (q == p)
            return 1;
        corner->n = x;
        return 2;
    } else {
        if (q[0] != '/')
            return 1;
        p = skip(q + 1);
        *at = q = integer(p, &x);
        if (q == p)
            return 1;
        corner->t = x;
        if constexpr (S == FaceSyntax::vertex_texcoord) {
            return 2;
        } else {
            if (q[0] != '/')
                return 2;
            p = skip(q + 1);
            *at = q = integer(p, &x);
            if (q == p)
                return 2;
            corner->n = x;
            return 3;
        }
    }
}

// Reads a face's first corner as a token (skipping white space and line
// ends), chooses the face's syntax from it and takes its values: a token
// holding "//" gives "%d//%d"; otherwise a "%d/%d/%d" scan of it that
// assigns three values gives that syntax, two "%d/%d" and fewer "%d", and
// its values are what that pattern assigns. *assigned: how many it assigned.
template <bool keep>
FaceSyntax first_corner(const char** at, const char* end, Corner* corner, int* assigned)
{
    const char* p = mox_skip_space(*at);
    const char* q = p;
    *assigned = scan_corner<FaceSyntax::vertex_texcoord_normal, true, keep>(&q, corner);
    // The usual token ends where the scan stopped, at a blank or line end;
    // what the scan read holds no "//", since after a slash it takes digits
    // or stops.
    const char* e = (*q == ' ' || *q == '\n') && q[-1] != '/' ? q : mox_token_end(q, end);
    *at = e;
    const bool double_slash = (q > p && q[-1] == '/' && q[0] == '/') ||
                              std::string_view(q, size_t(e - q)).find("//") != std::string_view::npos;
    if (double_slash) {
        *corner = Corner{};
        *assigned = scan_corner<FaceSyntax::vertex_normal, true, keep>(&p, corner);
        return FaceSyntax::vertex_normal;
    }
    return *assigned == 3   ? FaceSyntax::vertex_texcoord_normal
           : *assigned == 2 ? FaceSyntax::vertex_texcoord
                            : FaceSyntax::vertex;
}

// Reads the face whose corners follow p (the end of its keyword), both
// passes alike. on_corner(syntax, k, corner, at) is called for each corner,
// with the syntax and the corner's place k (0, 1, 2, and 3 for every later
// one) as types (std::integral_constant), and at: where the corner ends, or,
// for a first corner that holds no integer, p (the face's own line). Gives
// the position after the face.
template <bool keep, class OnCorner>
inline __attribute__((always_inline)) const char* read_face(const char* p, const char* end, OnCorner on_corner)
{
    Corner corner;
    const char* keyword_end = p;
    int assigned = 0;
    const FaceSyntax syntax = first_corner<keep>(&p, end, &corner, &assigned);
    auto rest = [&](auto tag) __attribute__((always_inline)) {
        constexpr FaceSyntax S = decltype(tag)::value;
        on_corner(tag, std::integral_constant<int, 0>(), corner, assigned > 0 ? p : keyword_end);
        scan_corner<S, false, keep>(&p, &corner);
        on_corner(tag, std::integral_constant<int, 1>(), corner, p);
        scan_corner<S, false, keep>(&p, &corner);
        on_corner(tag, std::integral_constant<int, 2>(), corner, p);
        while (scan_corner<S, false, keep>(&p, &corner) > 0)
            on_corner(tag, std::integral_constant<int, 3>(), corner, p);
    };
    switch (syntax) {
    case FaceSyntax::vertex:
        rest(std::integral_constant<FaceSyntax, FaceSyntax::vertex>());
        break;
    case FaceSyntax::vertex_texcoord:
        rest(std::integral_constant<FaceSyntax, FaceSyntax::vertex_texcoord>());
        break;
    case FaceSyntax::vertex_texcoord_normal:
        rest(std::integral_constant<FaceSyntax, FaceSyntax::vertex_texcoord_normal>());
        break;
    case FaceSyntax::vertex_normal:
        rest(std::integral_constant<FaceSyntax, FaceSyntax::vertex_normal>());
        break;
    }
    return p;
}

// --- Plain face lines --------------------------------------------------------

// Whether c may start the line after a plain face line: a letter or '#'.
inline bool starts_line_after_plain_face(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#';
}

// Line feeds, blanks and the bytes of corners ('/' to '9': '/' comes right
// before '0') among the 64 bytes at p, one bit per byte.
struct FaceBits {
    uint64_t line_feed = 0, blank = 0, run = 0;
};

inline FaceBits face_bits(const char* p)
{
    typedef signed char Signed16 __attribute__((vector_size(16)));
    FaceBits bits;
    for (int i = 0; i < 4; ++i) {
        const MoxBytes16 x = mox_load16(p + 16 * i);
        bits.line_feed |= uint64_t(mox_bits16(x == '\n')) << (16 * i);
        bits.blank |= uint64_t(mox_bits16(x == ' ')) << (16 * i);
        // '/' to '9' moved to the bottom of the signed bytes: one comparison.
        const Signed16 shifted = reinterpret_cast<Signed16>(x + static_cast<unsigned char>(128 - '/'));
        bits.run |= uint64_t(mox_bits16(reinterpret_cast<MoxBytes16>(shifted < -128 + 11))) << (16 * i);
    }
    return bits;
}

// When the line after a face keyword, from p, is a plain face line: its
// number of corners (runs of digits and slashes, at least 1) in *corners and
// the start of the next line. nullptr for any other line.
inline const char* plain_face_corners(const char* p, int64_t* corners)
{
    int64_t runs = 0;
    uint64_t blank_before = 0;  // bit 0: the byte before these 64 is a blank
    for (;; p += 64) {
        const FaceBits bits = face_bits(p);
        // The line's bytes among these: all, or those before its line feed.
        const uint64_t line = bits.line_feed ? (bits.line_feed & (0 - bits.line_feed)) - 1 : ~uint64_t(0);
        const int last = bits.line_feed ? __builtin_ctzll(bits.line_feed) - 1 : 63;
        uint64_t plain = bits.run | bits.blank;
        if (last >= 0 && p[last] == '\r' && p[last + 1] == '\n')
            plain |= uint64_t(1) << last;  // a CR directly before the LF ends the line with it
        if ((plain & line) != line)
            return nullptr;
        runs += mox_count_bits(bits.run & line & ((bits.blank << 1) | blank_before));
        if (bits.line_feed) {
            const char* next = p + last + 2;
            if (runs == 0 || !starts_line_after_plain_face(*next))
                return nullptr;
            *corners = runs;
            return next;
        }
        blank_before = bits.blank >> 63;
    }
}

// The shape of the first corner of the face line at p, after its keyword.
inline FaceSyntax first_corner_shape(const char* p)
{
    while (*p == ' ')
        ++p;
    p = mox_digits_end(p);
    if (*p != '/')
        return FaceSyntax::vertex;
    if (p[1] == '/')
        return FaceSyntax::vertex_normal;
    p = mox_digits_end(p + 1);
    return *p == '/' ? FaceSyntax::vertex_texcoord_normal : FaceSyntax::vertex_texcoord;
}

// A corner of a plain face line, its indices checked against the counts.
struct PlainCorner {
    uint32_t v = 0;
    uint32_t t = 0;
    uint32_t n = 0;
};

// What a plain corner's indices must address: 1 .. count of each.
struct PlainLimits {
    int64_t vertex_count, texcoord_count, normal_count;
};

// An index of one to seven digits at p that addresses one of count
// elements: the position after it, or nullptr.
inline __attribute__((always_inline)) const char* plain_index(const char* p, int64_t count, uint32_t* index)
{
    uint32_t value = 0;  // wraps past nine digits, and is then not taken
    const char* q = mox_append_digits(p, &value);
    *index = value;
    return q != p && q - p <= 7 && uint64_t(value) - 1 < uint64_t(count) ? q : nullptr;
}

template <FaceSyntax S>
inline __attribute__((always_inline)) const char* plain_corner(const PlainLimits& limits, const char* p,
                                                               PlainCorner* c)
{
    p = plain_index(p, limits.vertex_count, &c->v);
    if constexpr (S == FaceSyntax::vertex_normal) {
        if (!p || p[0] != '/' || p[1] != '/')
            return nullptr;
        p = plain_index(p + 2, limits.normal_count, &c->n);
    } else if constexpr (gives_texcoord(S)) {
        if (!p || *p != '/')
            return nullptr;
        p = plain_index(p + 1, limits.texcoord_count, &c->t);
        if constexpr (gives_normal(S)) {
            if (!p || *p != '/')
                return nullptr;
            p = plain_index(p + 1, limits.normal_count, &c->n);
        }
    }
    // A corner ends at a blank or the line end.
    return p && (*p == ' ' || *p == '\n' || (*p == '\r' && p[1] == '\n')) ? p : nullptr;
}

// Reads the corners of the plain face line after a face keyword, from p,
// when they all have shape S and their indices lie within limits:
// on_corner(k, corner) for each, k counting from 0, as it is read, so a line
// that turns out otherwise may have had some of its corners given. Gives the
// start of the next line and the number of corners (at least 3), or nullptr.
template <FaceSyntax S, class OnCorner>
inline __attribute__((always_inline)) const char* plain_corners(const PlainLimits& limits, const char* p,
                                                                uint32_t* count, OnCorner on_corner)
{
    auto line_end = [](const char* q) { return *q == '\n' || (*q == '\r' && q[1] == '\n'); };
    uint32_t corners = 0;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (line_end(p))
            break;
        PlainCorner corner;
        p = plain_corner<S>(limits, p, &corner);
        if (!p || !on_corner(corners, corner))
            return nullptr;
        ++corners;
    }
    const char* next = p + (*p == '\r' ? 2 : 1);
    if (corners < 3 || !starts_line_after_plain_face(*next))
        return nullptr;
    *count = corners;
    return next;
}
