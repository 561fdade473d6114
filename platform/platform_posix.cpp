// Linux and other POSIX systems: the messages go where the shell or the
// desktop sends them, and the launcher enters the folder that holds data/.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

void line_by_line_output()
{
    // Standard error is unbuffered already.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

void begin_program()
{
    line_by_line_output();
}

void end_after_failure(int status)
{
    std::exit(status);
}
