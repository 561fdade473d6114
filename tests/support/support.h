// What tests of every kind share: temporary folders of their own, whole
// files read and written as they are (no line-end or encoding changes), and
// a guard for the model library's tunables.
#pragma once

#include "model/mox.h"

#include <filesystem>
#include <string>

namespace support {

// Keeps the model library's tunables (threads, chunk and range sizes) as
// they are when it is made and puts them back when it goes: a test sets
// what it needs in between.
using TunablesGuard = MoxTunablesGuard;

// A new folder under the system's temporary folder (TMPDIR, else /tmp),
// named PREFIX-XXXXXX; removed with everything in it when the record goes.
// When it cannot be made, the running test fails saying so and path is empty.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& prefix = "orbilux-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string str() const { return path.string(); }
    // Writes text to name inside the folder, making the folders on its way;
    // gives the file's path.
    std::string write(const std::string& name, const std::string& text) const;
    // Copies the file source into the folder as name; gives the copy's path.
    std::string copy_in(const std::filesystem::path& source, const std::string& name) const;
};

// The whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Writes text to path, replacing what was there; the running test fails,
// naming the file, when it cannot.
void write_file(const std::filesystem::path& path, const std::string& text);

}  // namespace support
