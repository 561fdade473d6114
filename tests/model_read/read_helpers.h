// Helpers for the reader tests: files held in memory, reading with the
// streams captured, and models written out as short comparable text.
#pragma once

#include "model/mox.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// What a read gave: the model (none after a failure), the failure's status
// (-1 when the read succeeded) and what was written on each stream.
struct ReadResult {
    std::unique_ptr<MoxModel> model;
    int status = -1;
    std::string out;
    std::string err;
};

// Files held in memory by path; the OBJ reader takes them, and the material
// libraries they name, through moxReadOBJText.
using MemoryFiles = std::map<std::string, std::string>;

// Gives the material libraries among files to the reader.
MoxLibraryOpener memory_opener(const MemoryFiles& files);

// Reads path with the streams captured: from files when it is there (its
// libraries from files too), else with moxReadOBJ from the disk.
ReadResult read_captured(const std::string& path, const MemoryFiles& files = {});

// Triangles as "v/t/n v/t/n v/t/n; ..." in file order.
std::string triangles_text(const MoxModel& model);
// Groups in list order as "name:count:material, ..." (names in single quotes).
std::string groups_text(const MoxModel& model);

// A fixture whose files live in memory, in a folder named dir.
class MemoryFilesTest : public ::testing::Test {
protected:
    // Holds text as the file name in dir; gives the file's path.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir + "/" + name;
        files[path] = text;
        return path;
    }
    ReadResult read_captured(const std::string& path) const { return ::read_captured(path, files); }
    const std::string dir = "memory";
    MemoryFiles files;
};

// The path of a fixture file of this area.
std::string fixture(const std::string& name);

// text with every occurrence of from replaced by to.
std::string replace_all(std::string text, const std::string& from, const std::string& to);
