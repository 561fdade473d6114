// Waiting: every wait polls up to a deadline (times ORBILUX_E2E_TIME_SCALE),
// and the harness's waits for a quiet screen also await the sleep of every
// process that could still change it.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace e2e {

// Polls pred every few milliseconds until it holds or timeout_s (times the
// scale) passes.
bool wait_until(const std::function<bool()>& pred, double timeout_s = 30.0);

namespace detail {

// ORBILUX_E2E_TIME_SCALE, read once: what every deadline is multiplied by.
double time_scale();
// Seconds as a text for a message, with the scale when it is not 1.
std::string seconds_text(double timeout_s);

// What tells an idle process: every thread asleep, and its CPU time in clock
// ticks. A process that has ended (or only waits to be reaped) counts as asleep.
struct ProcessActivity {
    pid_t pid = -1;
    char state = '?';  // 'S' when every thread sleeps, else the state of one that does not
    long long ticks = -1;
    bool asleep() const { return state == 'S'; }
    bool operator==(const ProcessActivity&) const = default;
};
ProcessActivity activity_of(pid_t pid);

// Polls until look() has found nothing changed (it gives what changed since
// its last call, a negative number to give up) for still_polls polls in a
// row, each with every program the harness started, the window manager, the
// compositor and the X server asleep and no CPU time used since the poll
// before. What the last poll saw goes to seen.
bool wait_quiet(const std::function<int()>& look, int still_polls, double timeout_s, std::string& seen);

}  // namespace detail

}  // namespace e2e
