// The guide and its table agree: every exercise stands in docs/lessons.md
// with the code it sets and its picture, and a bad row of the table is
// reported with its line.
#include "tests/lessons/exercises.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::string source_file(const std::string& relative)
{
    return support::read_file(std::string(ORBILUX_SOURCE_DIR) + "/" + relative);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Checks both ways: each row of the table must have its picture link and code in the guide, and
// each .png in the picture directory must have a row. A row whose picture file is missing passes
// here, since only the link's text is looked for.
TEST(LessonGuide, ShowsEveryExerciseWithItsCodeAndPicture)
{
    std::vector<lessons::Exercise> exercises;
    std::string error;
    ASSERT_TRUE(lessons::read_exercises(std::string(ORBILUX_SOURCE_DIR) + "/" + lessons::table_path, exercises, error))
        << error;
    const std::string guide = source_file(lessons::guide_path);
    std::set<std::string> names;
    for (const lessons::Exercise& exercise : exercises) {
        names.insert(exercise.name + ".png");
        EXPECT_TRUE(contains(guide, "(lessons/" + exercise.name + ".png)"))
            << "docs/lessons.md shows no picture of exercise " << exercise.name;
        // exercise_code ends in a newline, so the closing fence must directly follow its last
        // call; an extra line at the end of the guide's block fails.
        EXPECT_TRUE(contains(guide, "```c\n" + lessons::exercise_code(exercise) + "```"))
            << "docs/lessons.md does not give exercise " << exercise.name << " the code\n"
            << lessons::exercise_code(exercise);
    }
    // No picture is left over from an exercise that has gone.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ORBILUX_SOURCE_DIR) + "/" +
                                                                 lessons::picture_dir)) {
        // The table lies in the same directory and is passed over.
        if (entry.path().extension() == ".png") {
            EXPECT_TRUE(names.count(entry.path().filename().string()))
                << entry.path().filename() << " belongs to no exercise of the table";
        }
    }
}

TEST(ExerciseTable, BadRowsAreReportedWithTheirLine)
{
    const std::string header = "name\ttx\tty\ttz\tangle\tax\tay\taz\tsx\tsy\tsz\tkeys\n";
    const std::string good = "start\t0.00\t0.00\t0.00\t0.0\t0.00\t1.00\t0.00\t1.00\t1.00\t1.00\t-\n";
    struct Case {
        const char* what;
        std::string row;
        const char* message;
    };
    // The reader stops at the first fault, so a row must pass the checks that come before the one
    // its message belongs to: "my move" needs all 12 fields to get as far as the name check.
    const Case cases[] = {
        {"too few fields", "short\t1.00\t-\n", "expected 12 tab-separated fields, found 3"},
        {"a word for a value", "word\tone\t0.00\t0.00\t0.0\t0.00\t1.00\t0.00\t1.00\t1.00\t1.00\t-\n",
         "value 1 \"one\" is not a number"},
        {"an unknown key", "key\t0.00\t0.00\t0.00\t0.0\t0.00\t1.00\t0.00\t1.00\t1.00\t1.00\tm\n",
         "the keys \"m\" hold a key other than s and r"},
        {"a name twice", good, "the name \"start\" is used twice"},
        {"a name with a blank", "my move\t0.00\t0.00\t0.00\t0.0\t0.00\t1.00\t0.00\t1.00\t1.00\t1.00\t-\n",
         "the name \"my move\" is not made of a-z, 0-9 and -"},
    };
    const support::TempDir dir("orbilux-exercises");
    const std::string path = dir.str() + "/exercises.tsv";
    for (const Case& c : cases) {
        // The case is the file's fifth line, after the comment, the header, the good row and a
        // blank line. The skipped lines must count too for the message to say 5.
        support::write_file(path, "# a comment\n" + header + good + "\n" + c.row);
        std::vector<lessons::Exercise> exercises;
        std::string error;
        EXPECT_FALSE(lessons::read_exercises(path, exercises, error)) << c.what;
        EXPECT_EQ(error, path + ":5: " + c.message) << c.what;
    }
    // The first 's' puts rotate in front, the 'r' leaves the order alone and the second 's' puts
    // translate back in front, so the code expected below has the unswapped order.
    support::write_file(path, header + good + "swapped\t1.00\t0.00\t0.00\t90.0\t0.00\t1.00\t0.00\t1.00\t1.00\t1.00\tsrs\n");
    std::vector<lessons::Exercise> exercises;
    std::string error;
    ASSERT_TRUE(lessons::read_exercises(path, exercises, error)) << error;
    ASSERT_EQ(exercises.size(), 2u);
    EXPECT_EQ(exercises[1].keys, "srs");
    EXPECT_EQ(lessons::exercise_code(exercises[1]),
              "glTranslatef(1.00, 0.00, 0.00);\nglRotatef(90.0, 0.00, 1.00, 0.00);\nglScalef(1.00, 1.00, 1.00);\n");
}

}  // namespace
