// A private directory for one fuzzing process: the readers open files by
// path, so each input is written to a fixed file in it and rewritten for
// every run. Removed with its files when the process ends. Paths live in
// plain arrays, which outlast the exit handlers that remove the files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace fuzz {

struct State {
    char directory[64];
    char files[4][128];
    int file_count;
    int report_fd;  // a copy of the original standard error, made before
                    // libFuzzer's -close_fd_mask closes it
};
inline State state = {{}, {}, 0, 2};

// Reports a finding of the target's own checks and aborts, so that libFuzzer
// keeps the input.
[[noreturn]] inline void finding(const char* target, const std::string& what)
{
    dprintf(state.report_fd, "%s: %s\n", target, what.c_str());
    std::abort();
}

inline void remove_directory()
{
    for (int i = 0; i < state.file_count; ++i)
        unlink(state.files[i]);
    rmdir(state.directory);
}

// Creates the directory once; aborts when it cannot.
inline void make_directory()
{
    state.report_fd = dup(2);
    std::strcpy(state.directory, "/tmp/orbilux-fuzz-XXXXXX");
    if (!mkdtemp(state.directory)) {
        std::perror("mkdtemp");
        std::abort();
    }
    std::atexit(remove_directory);
}

// Writes data to `name` in the directory and returns the file's path.
inline std::string write_file(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = std::string(state.directory) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    bool known = false;
    for (int i = 0; i < state.file_count; ++i)
        known = known || path == state.files[i];
    if (!known && state.file_count < 4 && path.size() < sizeof state.files[0])
        std::strcpy(state.files[state.file_count++], path.c_str());
    return path;
}

inline std::string write_file(const char* name, const std::string& text)
{
    return write_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace fuzz
