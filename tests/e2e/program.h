// The program under test: started on the private display with its streams
// in files, awaited until its window shows every pane drawn, and ended.
#pragma once

#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

struct Program {
    pid_t pid = -1;
    std::string out_path, err_path;  // its standard output and error
    int status = -1;                 // exit status once it has ended, else -1
    ~Program();                      // kills it if still running
};

// Starts build/orbilux in workdir (the project root unless given), with the
// private display, and waits until its top-level window is mapped and drawn.
// Fails, saying what it saw (and leaves it running), if the window never shows.
// in_child, if given, runs in the child just before the program is started,
// with standard output and error already in place (to set a limit, or send
// both streams elsewhere).
testing::AssertionResult start_orbilux(Program& program, const std::string& workdir = ORBILUX_SOURCE_DIR,
                                        bool wait_for_window = true, const std::function<void()>& in_child = {});
// The same for another command that starts the program (an installed one,
// for instance), looked up in PATH like a shell does.
testing::AssertionResult start_command(Program& program, const std::vector<std::string>& command,
                                       const std::string& workdir, bool wait_for_window = true,
                                       const std::function<void()>& in_child = {});

// Waits for the process to end; succeeds when it ended within the timeout
// (program.status then holds its exit status, or 128 + signal).
testing::AssertionResult wait_exit(Program& program, double timeout_s = 30.0);
bool running(Program& program);
using support::read_file;

namespace detail {

// The programs the harness started that may still run, whose sleep the
// waits for a still picture await.
const std::set<pid_t>& started_programs();

}  // namespace detail

}  // namespace e2e
