// render-lessons TABLE OUTDIR: runs the program under its own Xvfb, sets
// each exercise of the table through real drags and keys, and writes the two
// 3D views side by side as OUTDIR/NAME.png.
#include "tests/lessons/exercises.h"
#include "tests/lessons/session.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: render-lessons TABLE OUTDIR\n");
        return 2;
    }
    std::vector<lessons::Exercise> exercises;
    std::string error;
    if (!lessons::read_exercises(argv[1], exercises, error)) {
        std::fprintf(stderr, "render-lessons: %s\n", error.c_str());
        return 1;
    }
    e2e::Program program;
    if (!e2e::start_orbilux(program)) {
        std::fprintf(stderr, "render-lessons: the program's window never showed\n");
        return 1;
    }
    lessons::Session session;
    for (const lessons::Exercise& exercise : exercises) {
        if (!lessons::set_up_exercise(session, exercise, error)) {
            std::fprintf(stderr, "render-lessons: %s\n", error.c_str());
            return 1;
        }
        const std::string path = std::string(argv[2]) + "/" + exercise.name + ".png";
        if (!lessons::write_png(lessons::grab_views(), path)) {
            std::fprintf(stderr, "render-lessons: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
