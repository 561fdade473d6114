/*
 * Gives tests a scratch folder and whole-file reading and writing. A TempDir makes its folder on
 * construction and removes it with its contents on destruction; in between, files are written or
 * copied into it and their paths returned. Failing to make the folder, copy or write is a
 * non-fatal gtest failure, so the calling test carries on.
 */
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace support {

TempDir::TempDir(const std::string& prefix)
{
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error)
        base = "/tmp";
    // A name no other folder has: create_directory says whether it made it.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%06x", unsigned(random()) & 0xFFFFFF);
        const fs::path candidate = base / (prefix + suffix);
        // False without an error means the folder already exists, so another suffix is tried; a
        // real error ends the loop at once.
        if (fs::create_directory(candidate, error)) {
            path = candidate;
            return;
        }
        if (error)
            break;
    }
    ADD_FAILURE() << "cannot make a temporary folder " << (base / (prefix + "-XXXXXX")).string() << ": "
                  << (error ? error.message() : "every name tried is taken");
}

TempDir::~TempDir()
{
    // Still empty if the constructor found no folder.
    if (path.empty())
        return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const
{
    const fs::path file = path / name;
    std::error_code ignored;
    // Lets name contain subfolders; a failure here surfaces when write_file cannot open the file.
    fs::create_directories(file.parent_path(), ignored);
    write_file(file, text);
    return file.string();
}

std::string TempDir::copy_in(const fs::path& source, const std::string& name) const
{
    const fs::path file = path / name;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    fs::copy_file(source, file, fs::copy_options::overwrite_existing, error);
    if (error)
        ADD_FAILURE() << "cannot copy " << source << " to " << file << ": " << error.message();
    return file.string();
}

std::string read_file(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a late write error is seen by the check below.
    out.close();
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

}  // namespace support
