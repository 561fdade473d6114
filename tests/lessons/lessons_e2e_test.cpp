// The lesson guide is true of the program: every exercise of the table, set
// through real drags and keys in one run, draws the committed picture.
#include "tests/lessons/exercises.h"
#include "tests/lessons/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One program and one session serve all rows in table order, so a failed set-up ends the test. A
// missing or differing picture only records a failure, and the loop goes on to the next exercise.
TEST(LessonGuide, EveryExerciseDrawsItsCommittedPicture)
{
    std::vector<lessons::Exercise> exercises;
    std::string error;
    ASSERT_TRUE(lessons::read_exercises(std::string(ORBILUX_SOURCE_DIR) + "/" + lessons::table_path, exercises, error))
        << error;
    e2e::Program program;
    ASSERT_TRUE(e2e::start_orbilux(program));
    lessons::Session session;
    for (const lessons::Exercise& exercise : exercises) {
        ASSERT_TRUE(lessons::set_up_exercise(session, exercise, error)) << error;
        const e2e::Image got = lessons::grab_views();
        const std::string committed = std::string(lessons::picture_dir) + "/" + exercise.name + ".png";
        e2e::Image want;
        if (!lessons::read_png(std::string(ORBILUX_SOURCE_DIR) + "/" + committed, want)) {
            ADD_FAILURE() << "exercise " << exercise.name << ": " << committed
                          << " is missing or unreadable; run scripts/render-lessons.sh to make it";
            continue;
        }
        e2e::Image diff;
        const int differing = lessons::count_differences(got, want, &diff);
        // A count equal to the tolerance still passes.
        if (differing > lessons::pixel_tolerance) {
            // read_exercises lets only a-z, 0-9 and - into a name, so it cannot add a directory to
            // this path.
            const std::string base = "/tmp/orbilux-lesson-" + exercise.name;
            lessons::write_png(got, base + ".png");
            // The picture of the differences is written only when both pictures have the same
            // size.
            if (got.width == want.width && got.height == want.height)
                lessons::write_png(diff, base + "-diff.png");
            ADD_FAILURE() << "exercise " << exercise.name << ": the program draws " << differing
                          << " pixels unlike " << committed << " (its picture: " << base
                          << ".png, the differences in white: " << base
                          << "-diff.png); if the change is meant, run scripts/render-lessons.sh, "
                             "look at the pictures and bring docs/lessons.md up to date";
        }
    }
    // Checked once after the last exercise, so a program that has ended, or that wrote anything to
    // either output during the run, fails the test even when the pictures match.
    EXPECT_TRUE(e2e::running(program));
    EXPECT_EQ(e2e::read_file(program.out_path), "");
    EXPECT_EQ(e2e::read_file(program.err_path), "");
}
