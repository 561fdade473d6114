// scripts/packages.sh as run.sh and test.sh use it, run through bash with a
// PATH of its own: a folder that mirrors the test's PATH but hides apt-get
// (a machine without apt), or holds stand-ins for apt-get and dpkg-query
// that record the install they are asked for (Debian and Ubuntu releases),
// or the real apt-get on a private apt folder whose locks the test holds.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using support::read_file;
using support::write_file;

struct ShellRun {
    std::string output;  // standard output and error
    int status = -1;
};

// A script of the test's own: text in an executable file.
void write_script(const fs::path& path, const std::string& text)
{
    write_file(path, text);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

class Packages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.empty());
        fs::create_directory(dir / "bin");
    }

    // Fills bin/ with links to every command of the test's PATH except those
    // named in hidden.
    void mirror_path(const std::set<std::string>& hidden)
    {
        std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        std::string folder;
        while (std::getline(path, folder, ':')) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(folder, error)) {
                const std::string command = entry.path().filename();
                if (!hidden.count(command) && !fs::exists(fs::symlink_status(dir / "bin" / command)))
                    fs::create_symlink(entry.path(), dir / "bin" / command, error);
            }
        }
    }

    // The command line that runs script with bash from the project root,
    // with bin/ as PATH and the variables given.
    std::string bash_command(const std::string& script, const std::string& variables)
    {
        write_file(dir / "script.sh", script);
        return "cd '" ORBILUX_SOURCE_DIR "' && /usr/bin/env -i HOME=/tmp PATH='" + (dir / "bin").string() + "' " +
               variables + " /bin/bash '" + (dir / "script.sh").string() + "' 2>&1";
    }

    ShellRun bash(const std::string& script, const std::string& variables = "")
    {
        const std::string command = bash_command(script, variables);
        ShellRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    support::TempDir temp{"orbilux-packages"};
    const fs::path& dir = temp.path;
};

// The real probes, apt-get and Xvfb hidden: everything this test was built
// with is found, and Xvfb alone is named, with its Fedora package.
TEST_F(Packages, ProbesFindWhatIsInstalledAndNameWhatIsNot)
{
    mirror_path({"apt-get", "Xvfb"});
    const ShellRun run = bash(". scripts/packages.sh\n"
                         "check_requirements cc cxx cmake gl glu glut gtest x11 xtst png xvfb\n");
    EXPECT_EQ(run.output, "Missing: Xvfb (on Fedora: sudo dnf install xorg-x11-server-Xvfb)\n");
    EXPECT_EQ(run.status, 1);
}

struct WithoutAptCase {
    const char* name;
    const char* kinds;    // what the script needs: build, or build test
    const char* missing;  // requirements whose probe fails
    const char* output;
    int status;
};

void PrintTo(const WithoutAptCase& c, std::ostream* os) { *os << c.name; }
std::string without_apt_name(const testing::TestParamInfo<WithoutAptCase>& info) { return info.param.name; }

class WithoutApt : public Packages, public ::testing::WithParamInterface<WithoutAptCase> {};

// Without apt-get nothing is installed: the script goes on when every probe
// succeeds and otherwise ends with one line naming all that is missing.
TEST_P(WithoutApt, GoesOnOrEndsWithOneLine)
{
    const WithoutAptCase& c = GetParam();
    mirror_path({"apt-get"});
    const ShellRun run = bash(std::string(". scripts/packages.sh\n"
                                     "probe_requirement() { case \" $MISSING \" in *\" $1 \"*) return 1 ;; esac; }\n"
                                     "ensure_requirements ") +
                             c.kinds + "\necho went on\n",
                         std::string("MISSING='") + c.missing + "'");
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WithoutApt,
    ::testing::Values(
        WithoutAptCase{"everything_there", "build test desktop", "", "went on\n", 0},
        WithoutAptCase{"building_needs_no_test_tools", "build", "gtest xtst png xvfb openbox picom sanitizers fuzzer weasyprint pdftotext",
                       "went on\n", 0},
        WithoutAptCase{"one_line_for_all_missing", "build test desktop", "glut gtest fuzzer picom",
                       "Missing: freeglut headers and library, GoogleTest, clang with libFuzzer, picom "
                       "(on Fedora: sudo dnf install freeglut-devel gtest-devel clang compiler-rt picom)\n",
                       1},
        WithoutAptCase{"no_compiler", "build", "cc cxx",
                       "Missing: a C compiler, a C++20 compiler (on Fedora: sudo dnf install gcc gcc-c++)\n", 1}),
    without_apt_name);

struct ReleaseCase {
    const char* name;
    const char* os_release;
    std::vector<std::string> asked;      // must be in the install
    std::vector<std::string> not_asked;  // must not be
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }
std::string release_name(const testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; }

class OnRelease : public Packages, public ::testing::WithParamInterface<ReleaseCase> {};

// With apt-get, test.sh asks for every missing package in one install, named
// as the release names it.
TEST_P(OnRelease, InstallsWhatIsMissingInOneCallByTheReleasesNames)
{
    const ReleaseCase& c = GetParam();
    mirror_path({"apt-get", "dpkg-query", "sudo"});
    write_script(dir / "bin/apt-get", "#!/bin/sh\necho \"$*\" >>\"$APT_LOG\"\n");
    write_script(dir / "bin/dpkg-query", "#!/bin/sh\nexit 1\n");
    write_script(dir / "bin/sudo", "#!/bin/sh\nexec \"$@\"\n");
    write_file(dir / "os-release", c.os_release);
    const ShellRun run = bash(". scripts/packages.sh\nensure_requirements build test desktop\n",
                         "ORBILUX_OS_RELEASE='" + (dir / "os-release").string() + "' APT_LOG='" +
                             (dir / "apt.log").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;

    std::vector<std::string> calls;
    std::stringstream log(read_file(dir / "apt.log"));
    for (std::string line; std::getline(log, line);)
        calls.push_back(line);
    ASSERT_EQ(calls.size(), 2u) << read_file(dir / "apt.log");
    EXPECT_EQ(calls[0], "-o DPkg::Lock::Timeout=600 update -qq");
    std::set<std::string> packages;
    std::stringstream words(calls[1]);
    for (std::string word; words >> word;)
        packages.insert(word);
    EXPECT_TRUE(packages.count("install"));
    EXPECT_TRUE(packages.count("DPkg::Lock::Timeout=600"));
    for (const char* p : {"g++", "cmake", "libglu1-mesa-dev", "libgtest-dev", "xvfb", "libxtst-dev", "clang", "openbox",
                          "mutter", "xwayland", "weasyprint", "poppler-utils"})
        EXPECT_TRUE(packages.count(p)) << p;
    for (const std::string& p : c.asked)
        EXPECT_TRUE(packages.count(p)) << p;
    for (const std::string& p : c.not_asked)
        EXPECT_FALSE(packages.count(p)) << p;
}

// The names of Debian 11 and Ubuntu 22.04, and those of the later releases.
const std::vector<std::string> freeglut2 = {"freeglut3-dev", "dbus"};
const std::vector<std::string> freeglut3_and_runtimes = {"libglut-dev", "libclang-rt-dev", "dbus-daemon"};

INSTANTIATE_TEST_SUITE_P(
    Table, OnRelease,
    ::testing::Values(
        ReleaseCase{"debian_11", "ID=debian\nVERSION_ID=\"11\"\nVERSION_CODENAME=bullseye\n", freeglut2,
                    freeglut3_and_runtimes},
        ReleaseCase{"debian_12", "ID=debian\nVERSION_ID=\"12\"\nVERSION_CODENAME=bookworm\n",
                    freeglut3_and_runtimes, freeglut2},
        ReleaseCase{"debian_13", "ID=debian\nVERSION_ID=\"13\"\nVERSION_CODENAME=trixie\n",
                    freeglut3_and_runtimes, freeglut2},
        ReleaseCase{"ubuntu_22_04", "ID=ubuntu\nVERSION_ID=\"22.04\"\nVERSION_CODENAME=jammy\nUBUNTU_CODENAME=jammy\n",
                    freeglut2, freeglut3_and_runtimes},
        ReleaseCase{"ubuntu_24_04", "ID=ubuntu\nVERSION_ID=\"24.04\"\nVERSION_CODENAME=noble\nUBUNTU_CODENAME=noble\n",
                    freeglut3_and_runtimes, freeglut2},
        ReleaseCase{"mint_21_on_ubuntu_22_04",
                    "ID=linuxmint\nID_LIKE=\"ubuntu debian\"\nVERSION_CODENAME=vanessa\nUBUNTU_CODENAME=jammy\n",
                    freeglut2, freeglut3_and_runtimes}),
    release_name);

struct LockCase {
    const char* name;
    const char* lock;  // in the private apt folder
    const char* said;  // what the script prints while it waits ("" for nothing)
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
std::string lock_name(const testing::TestParamInfo<LockCase>& info) { return info.param.name; }

class HeldLock : public Packages, public ::testing::WithParamInterface<LockCase> {};

// Another package manager holds one of apt's locks (as unattended upgrades do
// after boot): install_missing_packages waits while it is held instead of
// failing, and goes on once it is let go. The real apt-get runs on a private
// apt folder whose dpkg status holds one package, so that the install has
// nothing to do but take the locks.
TEST_P(HeldLock, ScriptWaitsForItAndGoesOn)
{
    const LockCase& c = GetParam();
    mirror_path({"dpkg-query", "sudo"});
    if (!fs::exists(dir / "bin/apt-get"))
        GTEST_SKIP() << "no apt-get here";
    write_script(dir / "bin/dpkg-query", "#!/bin/sh\nexit 1\n");
    write_script(dir / "bin/sudo", "#!/bin/sh\nexec \"$@\"\n");
    const fs::path apt = dir / "apt";
    for (const char* folder : {"lists/partial", "archives/partial", "etc/apt.conf.d", "etc/sources.list.d",
                               "etc/preferences.d", "etc/trusted.gpg.d", "dpkg/updates", "log"})
        fs::create_directories(apt / folder);
    write_file(apt / "etc/sources.list", "");
    write_file(apt / "dpkg/status", "Package: orbilux-lock-test\nStatus: install ok installed\nVersion: 1.0\n"
                                    "Architecture: all\nMaintainer: nobody <nobody@invalid>\nDescription: stand-in\n\n");
    const std::string a = apt.string();
    write_file(apt / "apt.conf", "Dir::State \"" + a + "\";\nDir::State::Lists \"" + a + "/lists\";\n"
                                 "Dir::State::status \"" + a + "/dpkg/status\";\nDir::Cache \"" + a + "\";\n"
                                 "Dir::Cache::Archives \"" + a + "/archives\";\nDir::Etc \"" + a + "/etc\";\n"
                                 "Dir::Etc::main \"/dev/null\";\nDir::Etc::Parts \"" + a + "/etc/apt.conf.d\";\n"
                                 "Dir::Log \"" + a + "/log\";\n");

    const fs::path lock = apt / c.lock;
    const int held = open(lock.c_str(), O_RDWR | O_CREAT, 0640);
    ASSERT_GE(held, 0) << lock;
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(held, F_SETLK, &whole), 0) << lock;

    const std::string command = "exec >'" + (dir / "out").string() + "'; " +
                                bash_command(". scripts/packages.sh\ninstall_missing_packages orbilux-lock-test\n"
                                             "echo went on\n",
                                             "APT_CONFIG='" + a + "/apt.conf'");
    const pid_t script = fork();
    ASSERT_GE(script, 0);
    if (script == 0) {
        close(held);  // the child's copy; the lock stays with this process
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Held for a few seconds: the script must still be there, waiting.
    sleep(3);
    int status = 0;
    const bool ended_early = waitpid(script, &status, WNOHANG) == script;
    close(held);
    if (!ended_early) {
        ASSERT_EQ(waitpid(script, &status, 0), script);
    }
    const std::string out = read_file(dir / "out");
    EXPECT_FALSE(ended_early) << "the script ended while the lock was held:\n" << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_NE(out.find("went on\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("E: "), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldLock,
    ::testing::Values(
        // update: apt-get fails at once, and the script tries again.
        LockCase{"package_lists", "lists/lock",
                 "Waiting for another package manager to finish: Could not get lock "},
        // install: apt-get itself waits for dpkg's lock, as it is told to.
        LockCase{"dpkg_frontend", "dpkg/lock-frontend", ""}),
    lock_name);

}  // namespace
