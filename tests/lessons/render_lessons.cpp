// render-lessons TABLE GUIDE OUTDIR: runs the program under its own Xvfb,
// sets each exercise of the table through real drags and keys, and writes
// the window's picture as OUTDIR/NAME.png; then computes each exercise's
// matrices with the program's own code and writes the guide with its matrix
// blocks brought up to date as OUTDIR/lessons.md.
#include "tests/lessons/exercises.h"
#include "tests/lessons/matrices.h"
#include "tests/lessons/session.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "render-lessons: %s\n", message.c_str());
    return 1;
}

// Replaces the text of the block find_matrix_block finds.
bool replace_block(std::string& guide, const lessons::Exercise* exercise, const std::string& block,
                   std::string& error)
{
    size_t begin = 0, end = 0;
    if (!lessons::find_matrix_block(guide, exercise, begin, end, error))
        return false;
    guide.replace(begin, end - begin, block);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: render-lessons TABLE GUIDE OUTDIR\n");
        return 2;
    }
    const std::string out_dir = argv[3];
    std::vector<lessons::Exercise> exercises;
    std::string error;
    if (!lessons::read_exercises(argv[1], exercises, error))
        return fail(error);
    std::string guide;
    {
        std::ifstream in(argv[2], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in)
            return fail(std::string("cannot read ") + argv[2]);
        guide = text.str();
    }

    {
        e2e::Program program;
        if (!e2e::start_orbilux(program))
            return fail("the program's window never showed");
        lessons::Session session;
        for (const lessons::Exercise& exercise : exercises) {
            if (!lessons::set_up_exercise(session, exercise, error))
                return fail(error);
            const std::string path = out_dir + "/" + exercise.name + ".png";
            if (!lessons::write_png(lessons::grab_views(), path))
                return fail("cannot write " + path);
            std::printf("%s\n", path.c_str());
        }
    }

    e2e::make_gl_window(64, 64);
    for (const lessons::Exercise& exercise : exercises) {
        const lessons::ExerciseMatrices m = lessons::exercise_matrices(exercise);
        if (&exercise == &exercises.front() && !replace_block(guide, nullptr, lessons::view_matrix_block(m.view), error))
            return fail(error);
        if (!replace_block(guide, &exercise, lessons::exercise_matrix_block(exercise, m.model, m.centre), error))
            return fail(error);
    }
    const std::string path = out_dir + "/lessons.md";
    std::ofstream out(path, std::ios::binary);
    out << guide;
    if (!out.flush())
        return fail("cannot write " + path);
    std::printf("%s\n", path.c_str());
    return 0;
}
