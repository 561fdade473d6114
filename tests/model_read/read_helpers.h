// Helpers for the reader tests: temporary files, reading with the streams
// captured, and models written out as short comparable text.
#pragma once

#include "model/mox.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// Reads path with moxReadOBJ, catching the failure and both streams.
ReadResult read_captured(const std::string& path);

// Triangles as "v/t/n v/t/n v/t/n; ..." in file order.
std::string triangles_text(const MoxModel& model);
// Groups in list order as "name:count:material, ..." (names in single quotes).
std::string groups_text(const MoxModel& model);

// A fixture with its own temporary directory, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes text to name inside the directory; gives the file's path.
    std::string write(const std::string& name, const std::string& text);
    std::filesystem::path dir;
};

// The path of a fixture file of this area.
std::string fixture(const std::string& name);

// text with every occurrence of from replaced by to.
std::string replace_all(std::string text, const std::string& from, const std::string& to);
