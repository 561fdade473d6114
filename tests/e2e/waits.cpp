// Deadlines, and the quiet of every process whose work could still change
// the screen, read from /proc.
#include "tests/e2e/waits.h"

#include "tests/e2e/program.h"
#include "tests/e2e/server.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <sstream>
#include <thread>
#include <vector>

namespace e2e {

namespace {

// Everything whose work could still change the screen: the programs the
// harness started, the window manager and the compositor, and the X server
// (asleep or not only: the harness's own requests cost it CPU time).
std::vector<detail::ProcessActivity> screen_activity()
{
    // wait_quiet compares this whole list with the one from the poll before, so a program that
    // joins or leaves it breaks the quiet just as used CPU time does.
    std::vector<detail::ProcessActivity> activity;
    for (pid_t pid : detail::started_programs())
        activity.push_back(detail::activity_of(pid));
    for (pid_t pid : detail::desktop_processes())
        if (pid > 0)
            activity.push_back(detail::activity_of(pid));
    if (const pid_t server = detail::server_process(); server > 0) {
        activity.push_back(detail::activity_of(server));
        // A constant here keeps the server's entry equal from poll to poll while it sleeps; real
        // ticks would grow with the requests look() may send and keep resetting the count.
        activity.back().ticks = -1;
    }
    return activity;
}

// Fields after the command's closing parenthesis of a /proc stat line:
// state is the first, utime and stime the 12th and 13th.
std::vector<std::string> stat_fields(const std::string& stat)
{
    std::vector<std::string> out;
    // The command may itself contain spaces and parentheses, so the last ')' is the one that ends
    // it: "7 (a) b) S 1" yields "S", "1".
    const size_t close = stat.rfind(')');
    if (close != std::string::npos) {
        std::istringstream in(stat.substr(close + 1));
        for (std::string f; in >> f;)
            out.push_back(f);
    }
    return out;
}

}  // namespace

bool wait_until(const std::function<bool()>& pred, double timeout_s)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s * detail::time_scale());
    for (;;) {
        // Tested before the deadline, so pred runs at least once even with a timeout of 0, and a
        // slow call that ends late but true still succeeds.
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

namespace detail {

double time_scale()
{
    static const double scale = [] {
        const char* text = std::getenv("ORBILUX_E2E_TIME_SCALE");
        if (!text || !*text)
            return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // Text left over after the number, as in "2x", is refused, and writing the test as !(value
        // > 0) refuses NaN too.
        if (*end != '\0' || !(value > 0) || value > 1000)
            fail_hard("ORBILUX_E2E_TIME_SCALE must be a number above 0 and at most 1000");
        return value;
    }();
    return scale;
}

std::string seconds_text(double timeout_s)
{
    std::ostringstream text;
    text << timeout_s * time_scale() << " s";
    // With a scale of 2, 30 s reads "60 s (30 s times ORBILUX_E2E_TIME_SCALE 2)".
    if (time_scale() != 1)
        text << " (" << timeout_s << " s times ORBILUX_E2E_TIME_SCALE " << time_scale() << ")";
    return text.str();
}

ProcessActivity activity_of(pid_t pid)
{
    ProcessActivity activity;
    activity.pid = pid;
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::vector<std::string> process = stat_fields(read_file(dir + "/stat"));
    // Ticks stay at -1 for an ended process, so the poll that first finds it gone differs from the
    // one before and the count of still polls starts again.
    if (process.size() < 13 || process[0] == "Z" || process[0] == "X") {
        activity.state = 'S';
        return activity;
    }
    activity.ticks = std::atoll(process[11].c_str()) + std::atoll(process[12].c_str());
    activity.state = 'S';
    if (DIR* tasks = opendir((dir + "/task").c_str())) {
        while (dirent* t = readdir(tasks)) {
            if (t->d_name[0] == '.')
                continue;
            const std::vector<std::string> task = stat_fields(read_file(dir + "/task/" + t->d_name + "/stat"));
            // A thread that ends during the walk can leave no fields and is skipped; the first
            // thread found not sleeping sets the state for the whole process.
            if (!task.empty() && task[0] != "S" && activity.state == 'S')
                activity.state = task[0][0];
        }
        closedir(tasks);
    }
    return activity;
}

bool wait_quiet(const std::function<int()>& look, int still_polls, double timeout_s, std::string& seen)
{
    std::vector<ProcessActivity> last;
    int still = 0;
    bool given_up = false;
    const bool quiet = wait_until([&] {
        const std::vector<ProcessActivity> now = screen_activity();
        const int changed = look();
        if (changed < 0) {
            // Returning true ends wait_until at once instead of at the deadline; the flag then
            // turns that into a false result, and seen keeps the text of the previous poll.
            given_up = true;
            return true;
        }
        std::ostringstream text;
        text << changed << " pixels changed since the poll before";
        bool asleep = true;
        for (const ProcessActivity& p : now) {
            if (!p.asleep()) {
                text << ", process " << p.pid << " awake (state " << p.state << ")";
                asleep = false;
            }
        }
        if (asleep && now != last)
            text << ", CPU time used since the poll before";
        seen = text.str();
        // One failed condition drops the count to 0. The first poll has only an empty list to
        // compare with, so with processes running and still_polls at 3, success comes on the
        // fourth poll at the earliest.
        still = changed == 0 && asleep && now == last ? still + 1 : 0;
        last = now;
        return still >= still_polls;
    }, timeout_s);
    return quiet && !given_up;
}

}  // namespace detail

}  // namespace e2e
