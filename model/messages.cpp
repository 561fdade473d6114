// The model library's diagnostics: printed, or queued inside parallel tasks.
#include "model/messages.h"

#include <cstdarg>

namespace {

thread_local MoxMessageQueue* queue_of_thread = nullptr;

}  // namespace

void mox_message(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (!queue_of_thread) {
        std::vfprintf(stream, format, args);
        va_end(args);
        return;
    }
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    queue_of_thread->lines.push_back({stream, std::move(text)});
}

MoxMessageQueue* mox_queue_messages(MoxMessageQueue* queue)
{
    MoxMessageQueue* before = queue_of_thread;
    queue_of_thread = queue;
    return before;
}

void mox_print_messages(MoxMessageQueue* queue)
{
    // Inside a task of an outer step (a step run from a task), the lines go
    // on to that task's queue.
    for (MoxMessageQueue::Line& line : queue->lines) {
        if (queue_of_thread)
            queue_of_thread->lines.push_back(std::move(line));
        else
            std::fputs(line.text.c_str(), line.stream);
    }
    queue->lines.clear();
}
