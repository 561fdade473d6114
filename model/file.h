// The bytes of a whole file, held in memory for the readers to scan: the
// file mapped where the system can, else read into a copy. Either way the
// bytes are followed by mox_text_padding zero bytes, so that a scan can look
// a few bytes past the end and stops at a NUL there without a bounds check.
//
// This and the system's other services (model/system.h) are the model
// library's only calls to the operating system; each has one implementation
// file per system.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

constexpr size_t mox_text_padding = 64;

struct MoxFileBytes {
    const char* data = nullptr;  // size bytes, then mox_text_padding zero bytes
    size_t size = 0;
    // How they are held: a mapping (released by the platform code) or a copy.
    void* mapping = nullptr;
    size_t mapping_size = 0;
    std::vector<char> copy;

    MoxFileBytes() = default;
    MoxFileBytes(const MoxFileBytes&) = delete;
    MoxFileBytes& operator=(const MoxFileBytes&) = delete;
    ~MoxFileBytes();
};

// Releases a mapping that mox_read_file_bytes made.
void mox_release_mapping(void* mapping, size_t size);

inline MoxFileBytes::~MoxFileBytes()
{
    if (mapping)
        mox_release_mapping(mapping, mapping_size);
}

enum class MoxFileResult {
    ok,
    cannot_open,  // missing, not a regular file (a directory, a device, a pipe), or not permitted
    cannot_read,  // opened, but reading it failed
};

// Holds the bytes of the regular file at path. Only regular files are read:
// a device such as /dev/zero, or a pipe, would never end or never start.
MoxFileResult mox_read_file_bytes(const char* path, MoxFileBytes* bytes);

// Puts the pages of [data, data + bytes), bytes held by mox_read_file_bytes,
// in place now, so that a scan over them takes no page faults; a no-op for
// a copy, or where unsupported. Chunks read on several threads each put
// their own pages in place.
void mox_populate_pages(const char* data, size_t bytes);

// Lets go of the pages wholly inside [data, data + bytes) of a mapping made
// by mox_read_file_bytes (never of a copy: that would lose its bytes), so that
// releasing the mapping has only the mapping itself left to remove; a page
// read again comes back with the file's bytes. Chunks read on several
// threads each let their own pages go, side by side.
void mox_release_pages(const char* data, size_t bytes);

// The characters that end a folder's name in a path: '/', and on Windows
// '\\' and the ':' of a drive too.
extern const char mox_path_separators[];

// Holds a copy of text, padded as a file's bytes are (portable: in scan.cpp).
void mox_hold_text(std::string_view text, MoxFileBytes* bytes);
