// What differs between the systems the program runs on, behind one header:
// CMake builds platform_posix.cpp or platform_windows.cpp.
#pragma once

// Standard output and error: each line reaches a console, pipe or file as
// it is written, in order between the two, with \n line ends as written.
void line_by_line_output();

// The program's start, before anything is printed or read. Its messages
// reach whoever can see them and its sample models are found: on Linux the
// launcher has entered the folder that holds data/. On Windows the working
// folder becomes the executable's, where data/ lies; a program started from
// a console writes into it, and one started with none (a double-click)
// keeps its messages for end_after_failure.
void begin_program();

// Ends the process with the status after a failure's one-line message has
// been written. Where nobody could see the message (Windows, no console) it
// is shown in a message box first.
[[noreturn]] void end_after_failure(int status);
