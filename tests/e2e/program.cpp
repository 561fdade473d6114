// Starting the program under test, and telling when its window is drawn.
#include "tests/e2e/program.h"

#include "tests/e2e/pictures.h"
#include "tests/e2e/server.h"
#include "tests/e2e/waits.h"
#include "tests/e2e/windows.h"

#include <csignal>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

// Forks a command with its output in temporary files, polls the screen until its window shows
// every pane or the process ends, and reaps it. A Program's pid and status carry the state between
// calls: running() records the exit status, and wait_exit and start_command learn of an end by
// polling it. This set holds each pid from its fork until its Program is destroyed, so it can list
// processes that have already ended.
std::set<pid_t> running_programs;

// True when each subwindow shows its own start-up content: the world view its
// grey far face and green edges, the screen view its grey background, the
// command window its yellow hint and green numbers. freeglut 2.8.1 places
// the subwindows before it draws them, so the margin alone does not tell.
// What it saw goes to seen.
bool subwindows_drawn(std::string& seen)
{
    const int x = toplevel_x, y = toplevel_y;
    // The panes sit 25 pixels from the edge and from each other: 25 + 256 + 25 = 306 starts the
    // second column and row, and the command window spans both columns, 256 + 25 + 256 = 537.
    const Image world = grab(x + 25, y + 25, 256, 256);
    const Image screen = grab(x + 306, y + 25, 256, 256);
    const Image command = grab(x + 25, y + 306, 537, 256);
    const int world_grey = world.count(Rgb{51, 51, 51}), world_green = world.count(Rgb{128, 196, 128});
    const int screen_grey = screen.count(Rgb{51, 51, 51});
    const int command_yellow = command.count(Rgb{255, 255, 0}), command_green = command.count(Rgb{0, 255, 128});
    std::ostringstream text;
    text << "world view " << world_grey << " grey and " << world_green << " green pixels (over 5000 and 100 awaited), "
         << "screen view " << screen_grey << " grey (over 1000), command window " << command_yellow
         << " yellow and " << command_green << " green (over 500 each)";
    seen = text.str();
    return world_grey > 5000 && world_green > 100 && screen_grey > 1000 && command_yellow > 500 &&
           command_green > 500;
}

// Drawn when the top-level's grey margin and every subwindow's own content
// show; what it saw goes to seen.
bool window_drawn(std::string& seen)
{
    const ScreenRect place = locate_toplevel();
    // Returning here leaves seen as it was, so the caller's initial "no window" text survives
    // until a window is found.
    if (place.width == 0)
        return false;
    const Rgb margin = pixel(toplevel_x + 5, toplevel_y + 5);
    std::string subwindows;
    const bool margin_drawn = margin == Rgb{204, 204, 204};
    // The short circuit skips the three larger grabs until the margin is grey; subwindows then
    // stays empty and the message names the awaited margin colour instead.
    const bool drawn_all = margin_drawn && subwindows_drawn(subwindows);
    seen = "the window at " + std::to_string(place.width) + "x" + std::to_string(place.height) + "+" +
           std::to_string(place.x) + "+" + std::to_string(place.y) + ", its margin " + to_string(margin) +
           (margin_drawn ? ", " + subwindows : " (204, 204, 204 awaited)");
    return drawn_all;
}

}  // namespace

Program::~Program()
{
    running_programs.erase(pid);
    // A negative status means the child has not been reaped, so its pid cannot have passed to
    // another process. The pid check matters too: kill with -1 would signal every process it may
    // reach.
    if (pid > 0 && status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!out_path.empty())
        unlink(out_path.c_str());
    if (!err_path.empty())
        unlink(err_path.c_str());
}

bool running(Program& program)
{
    // Once the status is recorded the child is reaped, and its pid must not be waited for again.
    if (program.pid <= 0 || program.status >= 0)
        return false;
    int status = 0;
    pid_t r = waitpid(program.pid, &status, WNOHANG);
    if (r == program.pid) {
        // An exit code of 3 gives 3, death by SIGKILL (9) gives 137; neither is negative, so -1
        // stays free to mean not ended.
        program.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

testing::AssertionResult wait_exit(Program& program, double timeout_s)
{
    // running() is also false for a program that never started, so the status tells a real end
    // from that case.
    if (wait_until([&] { return !running(program); }, timeout_s) && program.status >= 0)
        return testing::AssertionSuccess();
    if (program.pid <= 0)
        return testing::AssertionFailure() << "awaited the end of a program that never started";
    return testing::AssertionFailure() << "awaited the end of process " << program.pid << ", still running after "
                                       << detail::seconds_text(timeout_s);
}

testing::AssertionResult start_orbilux(Program& program, const std::string& workdir, bool wait_for_window,
                                        const std::function<void()>& in_child)
{
    return start_command(program, {ORBILUX_PROGRAM}, workdir, wait_for_window, in_child);
}

testing::AssertionResult start_command(Program& program, const std::vector<std::string>& command,
                                       const std::string& workdir, bool wait_for_window,
                                       const std::function<void()>& in_child)
{
    // Must precede the fork: the first call starts the server and sets DISPLAY in this process's
    // environment, which the child inherits.
    display();
    std::vector<char*> args;
    for (const std::string& arg : command)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    char out_template[] = "/tmp/orbilux-e2e-out-XXXXXX";
    char err_template[] = "/tmp/orbilux-e2e-err-XXXXXX";
    // mkstemp writes the final name into the array, so the paths are copied only afterwards.
    int out_fd = mkstemp(out_template);
    int err_fd = mkstemp(err_template);
    program.out_path = out_template;
    program.err_path = err_template;
    program.status = -1;
    program.pid = fork();
    if (program.pid == 0) {
        // Covers a test process that dies without running the destructor; the setting outlasts the
        // exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (chdir(workdir.c_str()) != 0)
            _exit(126);
        if (in_child)
            in_child();
        execvp(args[0], args.data());
        // _exit, unlike exit, skips the atexit handlers inherited from the test process, among
        // them the one that stops the servers.
        _exit(127);
    }
    close(out_fd);
    close(err_fd);
    if (program.pid <= 0)
        return testing::AssertionFailure() << "cannot start " << command[0] << ": fork failed";
    running_programs.insert(program.pid);
    if (!wait_for_window)
        return testing::AssertionSuccess();
    std::string seen = "no window named \"Orbilux\"";
    const double timeout_s = 30.0;
    // Ending the wait when the program exits reports an early crash at once; drawn is then true as
    // well, so running() is checked first below.
    const bool drawn = wait_until([&] { return !running(program) || window_drawn(seen); }, timeout_s);
    if (!running(program))
        return testing::AssertionFailure() << command[0] << " ended with status " << program.status
                                           << " before its window was drawn";
    if (!drawn)
        return testing::AssertionFailure() << "awaited " << command[0] << "'s window with every pane drawn for "
                                           << detail::seconds_text(timeout_s) << "; saw " << seen;
    return testing::AssertionSuccess();
}

namespace detail {

const std::set<pid_t>& started_programs() { return running_programs; }

}  // namespace detail

}  // namespace e2e
