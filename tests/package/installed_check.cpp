// installed-check WORKDIR COMMAND [ARG...]: runs an installed Orbilux as a
// user meets it and compares it with the program of this build tree. Both
// run under the harness's private Xvfb through the same session (see
// session.h): the installed one is started by COMMAND in WORKDIR, the build
// tree's from the project root; every picture must match, Esc must end
// both with status 0, and the installed one must print nothing. Prints one
// line per check; exit status 0 when all hold.
#include "tests/package/session.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: installed-check WORKDIR COMMAND [ARG...]\n");
        return 2;
    }
    const std::string workdir = argv[1];
    const std::vector<std::string> command(argv + 2, argv + argc);

    session::Pictures reference;
    if (!session::run_reference(reference))
        return 1;

    e2e::Program program;
    const bool started = e2e::start_command(program, command, workdir);
    session::check(started, "the installed program shows its window");
    if (!started) {
        std::fprintf(stderr, "%s%s", e2e::read_file(program.out_path).c_str(),
                     e2e::read_file(program.err_path).c_str());
        return 1;
    }
    session::Pictures installed;
    if (session::run(program, "installed", installed))
        session::compare(installed, reference, "installed");
    session::check_silent(program, "installed");
    std::printf("installed-check: %d failed\n", session::failures);
    return session::failures == 0 ? 0 : 1;
}
