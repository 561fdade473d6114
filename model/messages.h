// The one way out for the model library's diagnostics. Each is one line on
// standard output or standard error, written by mox_message: printed at once
// on the calling thread, or, inside a task of a parallel step, queued, and
// printed by the calling thread in task order once the step's tasks have
// ended, so that the lines come out as a single thread would print them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

void mox_message(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The lines one task queued.
struct MoxMessageQueue {
    struct Line {
        FILE* stream;
        std::string text;
    };
    std::vector<Line> lines;
};

// Sends this thread's messages to queue (nullptr: print them at once);
// gives the queue they went to before.
MoxMessageQueue* mox_queue_messages(MoxMessageQueue* queue);
// Prints the queue's lines in order (or hands them on to this thread's
// queue, inside a task) and empties it.
void mox_print_messages(MoxMessageQueue* queue);
