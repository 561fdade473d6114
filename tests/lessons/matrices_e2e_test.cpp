// The guide's matrices are the program's: for every exercise of the table,
// the block in docs/lessons.md is what the screen-space view's own reshape
// routine builds at the exercise's values (in an OpenGL context of this
// test), and so is the view transform's.
#include "tests/e2e/harness.h"
#include "tests/lessons/exercises.h"
#include "tests/lessons/matrices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(LessonGuide, ShowsTheMatricesTheProgramBuilds)
{
    std::vector<lessons::Exercise> exercises;
    std::string error;
    ASSERT_TRUE(lessons::read_exercises(std::string(ORBILUX_SOURCE_DIR) + "/" + lessons::table_path, exercises, error))
        << error;
    std::ifstream in(std::string(ORBILUX_SOURCE_DIR) + "/" + lessons::guide_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string guide = text.str();
    const char* const remedy = "; if the program's drawing changed on purpose, run scripts/render-lessons.sh, "
                               "look at the pictures and matrices and bring the text of docs/lessons.md up to date";

    e2e::make_gl_window(64, 64);
    for (const lessons::Exercise& exercise : exercises) {
        const lessons::ExerciseMatrices m = lessons::exercise_matrices(exercise);
        size_t begin = 0, end = 0;
        if (&exercise == &exercises.front()) {
            ASSERT_TRUE(lessons::find_matrix_block(guide, nullptr, begin, end, error)) << error;
            EXPECT_EQ(guide.substr(begin, end - begin), lessons::view_matrix_block(m.view))
                << "the view transform's matrix in docs/lessons.md is not the program's" << remedy;
        }
        if (!lessons::find_matrix_block(guide, &exercise, begin, end, error)) {
            ADD_FAILURE() << error;
            continue;
        }
        EXPECT_EQ(guide.substr(begin, end - begin), lessons::exercise_matrix_block(exercise, m.model, m.centre))
            << "exercise " << exercise.name << ": its matrix in docs/lessons.md is not the program's" << remedy;
    }
}
