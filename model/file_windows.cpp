// A file's bytes on Windows: mapped read-only where the zeros after the end
// of its last page hold the padding, else read into a padded copy.
#include "model/file.h"

#include <cstdint>
#include <windows.h>

namespace {

// Reads the whole file into a padded copy; false when a read fails.
bool read_copy(HANDLE file, size_t size, MoxFileBytes* bytes)
{
    bytes->copy.assign(size + mox_text_padding, '\0');
    size_t done = 0;
    while (done < size) {
        const DWORD want = DWORD(size - done < (size_t{1} << 30) ? size - done : size_t{1} << 30);
        DWORD got = 0;
        if (!ReadFile(file, bytes->copy.data() + done, want, &got, nullptr))
            return false;
        if (got == 0)
            break;  // the file became shorter: what is left reads as zeros, then the end
        done += got;
    }
    bytes->data = bytes->copy.data();
    bytes->size = done;
    return true;
}

// Maps the file when its last page has room for the padding after its end
// (the system fills that room with zeros); false otherwise, or when the
// system cannot map it.
bool map_file(HANDLE file, size_t size, MoxFileBytes* bytes)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    if (size % page == 0 || page - size % page < mox_text_padding)
        return false;
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping)
        return false;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);  // the view keeps the mapping alive
    if (!view)
        return false;
    bytes->mapping = view;
    bytes->mapping_size = size;
    bytes->data = static_cast<const char*>(view);
    bytes->size = size;
    return true;
}

}  // namespace

const char mox_path_separators[] = "/\\:";

MoxFileResult mox_read_file_bytes(const char* path, MoxFileBytes* bytes)
{
    // The path in the ANSI code page, as the C library's own fopen takes it.
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return MoxFileResult::cannot_open;
    // Only files on a disk: not a device such as CON or NUL, nor a pipe.
    LARGE_INTEGER length;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length) || length.QuadPart < 0 ||
        uint64_t(length.QuadPart) > SIZE_MAX - mox_text_padding) {
        CloseHandle(file);
        return MoxFileResult::cannot_open;
    }
    const size_t size = size_t(length.QuadPart);
    bool held = size > 0 && map_file(file, size, bytes);
    if (!held)
        held = read_copy(file, size, bytes);
    CloseHandle(file);
    return held ? MoxFileResult::ok : MoxFileResult::cannot_read;
}

// The pages come in as they are first read.
void mox_populate_pages(const char*, size_t) {}

// Unmapping releases the pages as well as anything would.
void mox_release_pages(const char*, size_t) {}

void mox_release_mapping(void* mapping, size_t)
{
    UnmapViewOfFile(mapping);
}
