// A file's bytes on POSIX systems: mapped read-only, with a page of zeros
// mapped after them for the padding; read into a padded copy where a file
// cannot be mapped.
#include "model/file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole file into a padded copy; false when a read fails.
bool read_copy(int fd, size_t size, MoxFileBytes* bytes)
{
    bytes->copy.assign(size + mox_text_padding, '\0');
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, bytes->copy.data() + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;  // the file became shorter: what is left reads as zeros, then the end
        done += size_t(n);
    }
    bytes->data = bytes->copy.data();
    bytes->size = done;
    return true;
}

// Maps the file with an anonymous zero page after it; false when the
// system cannot map it.
bool map_file(int fd, size_t size, MoxFileBytes* bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t file_pages = (size + page - 1) / page * page;
    // Reserve the file's pages and one more, all zeros, then put the file
    // over the first ones: the bytes after its end in its last page are
    // zeros too.
    const size_t total = file_pages + page;
    void* area = mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return false;
    if (mmap(area, file_pages, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        munmap(area, total);
        return false;
    }
    bytes->mapping = area;
    bytes->mapping_size = total;
    bytes->data = static_cast<const char*>(area);
    bytes->size = size;
    return true;
}

}  // namespace

const char mox_path_separators[] = "/";

MoxFileResult mox_read_file_bytes(const char* path, MoxFileBytes* bytes)
{
    // O_NONBLOCK keeps opening a pipe from waiting for a writer.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return MoxFileResult::cannot_open;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return MoxFileResult::cannot_open;
    }
    const size_t size = info.st_size > 0 ? size_t(info.st_size) : 0;
    bool held = size > 0 && map_file(fd, size, bytes);
    if (!held)
        held = read_copy(fd, size, bytes);
    close(fd);
    return held ? MoxFileResult::ok : MoxFileResult::cannot_read;
}

// Linux 5.14 and later map a range's pages at once; older systems say
// EINVAL and the pages come in as they are first read.
#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

void mox_populate_pages(const char* data, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(data) + bytes;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
}

// Unmapping takes the mapped pages out of the page tables one by one, on
// the calling thread: for a file of 100 MB, about a tenth of reading it on
// every core. MADV_DONTNEED does the same for a range, and threads may do it
// side by side.
void mox_release_pages(const char* data, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void mox_release_mapping(void* mapping, size_t size)
{
    munmap(mapping, size);
}
