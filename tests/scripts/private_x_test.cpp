// scripts/private-x.sh as the scripts use it (the harness uses it through
// its standard input and output in every end-to-end test): around a
// command, sourced by a bash script, and ended as a dying caller ends it.
// Its server listens while it is wanted (its socket is in /tmp/.X11-unix)
// and is gone afterwards; a wrong option or a missing Xvfb is one line.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct BashRun {
    std::string out, err;
    int status = -1;
};

// Runs script with bash from the project root, with the environment's
// DISPLAY taken away unless display is given, and PATH set when path is.
BashRun run_bash(const std::string& script, const std::string& display = "", const std::string& path = "")
{
    support::TempDir dir{"orbilux-private-x"};
    const std::string script_path = dir.write("script.sh", script);
    const std::string out = (dir.path / "out").string(), err = (dir.path / "err").string();
    std::string command = "cd '" ORBILUX_SOURCE_DIR "' && env -u DISPLAY";
    if (!display.empty())
        command += " DISPLAY='" + display + "'";
    if (!path.empty())
        command += " PATH='" + path + "'";
    command += " /bin/bash '" + script_path + "' >'" + out + "' 2>'" + err + "'";
    BashRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = support::read_file(out);
    run.err = support::read_file(err);
    return run;
}

// The words of a line of text.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Prints the display, the server's process and whether it listens (its
// socket is there), in a script or a command run under the server.
const char* const report_server =
    "listening=no; [ -S \"/tmp/.X11-unix/X${DISPLAY#:}\" ] && listening=yes\n"
    "echo \"$DISPLAY ${PRIVATE_X_SERVER_PID:-none} $listening\"\n";

// After the run: the server's process is gone. (Its display's socket may
// be there again: a server of a test beside this one can take the number.)
void expect_gone(const std::vector<std::string>& reported)
{
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_FALSE(fs::exists("/proc/" + reported[1])) << "Xvfb " << reported[1] << " still runs";
}

}  // namespace

TEST(PrivateX, AroundACommandTheServerListensAndEndsWithItsStatus)
{
    const BashRun run =
        run_bash(std::string("scripts/private-x.sh --screen 640x480x24 -- bash -c '") + report_server + "exit 3'\n");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> reported = words(run.out);
    ASSERT_EQ(reported.size(), 3u) << run.out;
    EXPECT_EQ(reported[0][0], ':');
    EXPECT_EQ(reported[2], "yes") << "no socket for " << reported[0];
    expect_gone(reported);
}

TEST(PrivateX, SourcedTheServerListensUntilItIsStopped)
{
    const BashRun run = run_bash(std::string("set -euo pipefail\n. scripts/private-x.sh\n"
                                             "private_x_start --screen 640x480x24\n") +
                                 report_server + "private_x_stop\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> reported = words(run.out);
    ASSERT_EQ(reported.size(), 3u) << run.out << run.err;
    EXPECT_EQ(reported[2], "yes") << "no socket for " << reported[0];
    expect_gone(reported);
}

// A caller that ends as a dying test process may: the script's input ends,
// and TERM comes while the script stops the desktop. With stand-ins on the
// PATH: an Xvfb that reports display 77 and sleeps, a window manager that
// takes 0.3 s to go after TERM (the script's TERM comes meanwhile, once the
// manager is at work), no session bus. The stop goes on to the server.
TEST(PrivateX, TermDuringTheStopStillStopsTheServer)
{
    support::TempDir bin{"orbilux-private-x-fakes"};
    const auto script = [&](const char* name, const std::string& text) {
        const std::string path = bin.write(name, "#!/bin/sh\n" + text);
        fs::permissions(path, fs::perms::owner_all);
    };
    script("Xvfb", "echo 77\nexec sleep 60\n");
    const std::string ready = (bin.path / "wm-ready").string();
    script("slow-wm", "trap 'sleep 0.3; exit 0' TERM\ntouch '" + ready + "'\nwhile :; do sleep 0.05; done\n");
    script("dbus-daemon", "exit 1\n");
    const BashRun run = run_bash(
        "coproc SERVER { exec scripts/private-x.sh --wm slow-wm; }\n"
        "input=${SERVER[1]}\n"
        "while IFS= read -r line <&\"${SERVER[0]}\"; do\n"
        "    case $line in PRIVATE_X_SERVER_PID=*) server=${line#*=} ;; esac\n"
        "done\n"
        "script=$SERVER_PID\n"
        "until [ -e '" + ready + "' ]; do sleep 0.01; done\n"
        "exec {input}>&-\n"
        "sleep 0.1\n"
        "kill -TERM \"$script\"\n"
        "wait \"$script\"\n"
        "if [ -e \"/proc/$server\" ]; then echo \"the server still runs\"; kill \"$server\"; else echo stopped; fi\n",
        "", bin.str() + ":/usr/bin:/bin");
    EXPECT_EQ(run.out, "stopped\n") << run.err;
}

TEST(PrivateX, KeepDisplayRunsTheCommandOnTheDisplayThereIs)
{
    const BashRun run = run_bash(std::string("scripts/private-x.sh --keep-display -- bash -c '") +
                                     "echo \"$DISPLAY ${PRIVATE_X_SERVER_PID:-none}\"'\n",
                                 ":4711");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ":4711 none\n");
}

TEST(PrivateX, AWrongOptionOrNoXvfbIsOneLine)
{
    const BashRun wrong = run_bash("scripts/private-x.sh --screens 1x1x1 -- true\n");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err.rfind("private-x: unknown option --screens; usage: ", 0), 0u) << wrong.err;
    EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 1) << wrong.err;

    // A PATH with bash alone: no Xvfb to start.
    support::TempDir bin{"orbilux-private-x-bin"};
    fs::create_symlink("/bin/bash", bin.path / "bash");
    const BashRun missing = run_bash("scripts/private-x.sh -- true\n", "", bin.str());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "private-x: Xvfb did not start (is it installed?)\n");
}
