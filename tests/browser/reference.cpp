// browser-reference SESSION OUTDIR: runs the native program through the
// browser stage's session (SESSION, tests/browser/session.txt) on the
// harness's private Xvfb, through real input, and writes the top-level
// window's picture after each step, once the program has settled, as
// OUTDIR/NAME.png: the pictures the browsers' are compared with. A
// session's last step must end the program with status 0. Prints the path
// of each picture written; a step that fails says why in one line on
// standard error, and the status is then 1.
#include "scene/scene.h"
#include "tests/e2e/harness.h"
#include "tests/lessons/session.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Step {
    std::string name, action;
    std::vector<std::string> words;  // the action's arguments, a quoted label without its quotes
};

// The words of a line: runs of non-blanks, or a "quoted label" kept whole.
std::vector<std::string> split_words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> std::ws && !in.eof()) {
        if (in.peek() == '"') {
            in.get();
            std::getline(in, word, '"');
        } else {
            in >> word;
        }
        words.push_back(word);
    }
    return words;
}

// The sessions of the file: each begins with a start step.
std::vector<std::vector<Step>> read_sessions(const char* path)
{
    std::vector<std::vector<Step>> sessions;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> words = split_words(line);
        if (words.size() < 2 || words[0][0] == '#')
            continue;
        Step step{words[0], words[1], std::vector<std::string>(words.begin() + 2, words.end())};
        if (step.action == "start" || sessions.empty())
            sessions.emplace_back();
        sessions.back().push_back(step);
    }
    return sessions;
}

// A menu's entries, as the program adds them.
std::vector<std::string> menu_entries(const std::string& menu)
{
    if (menu == "world")
        return {"Toggle model"};
    if (menu == "command")
        return {"Projection", "", "[s]  Swap translate/rotate", "[r]  Reset parameters", "", "Quit"};
    std::vector<std::string> entries = {"Models", ""};
    for (const ModelEntry& entry : model_table)
        entries.push_back(entry.label);
    return entries;
}

testing::AssertionResult choose(const Step& step)
{
    const std::vector<std::string> entries = menu_entries(step.words.at(2));
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == step.words.at(3))
            return e2e::choose_menu_entry(e2e::toplevel_x + std::stoi(step.words[0]),
                                          e2e::toplevel_y + std::stoi(step.words[1]), static_cast<int>(i),
                                          static_cast<int>(entries.size()));
    return testing::AssertionFailure() << "the " << step.words[2] << " menu has no entry \"" << step.words[3] << "\"";
}

// Sends a step's input; the window's size it should then have is left in
// width, height.
testing::AssertionResult send(const Step& step, std::unique_ptr<e2e::Program>& program, int& width, int& height)
{
    const std::vector<std::string>& w = step.words;
    if (step.action == "start") {
        program = std::make_unique<e2e::Program>();
        width = height = 587;
        return e2e::start_orbilux(*program);
    }
    if (step.action == "drag") {
        const int x = e2e::toplevel_x + std::stoi(w.at(0)), y = e2e::toplevel_y + std::stoi(w.at(1));
        e2e::drag(x, y, x, y + std::stoi(w.at(2)));
    } else if (step.action == "key") {
        // Keys go to the window under the pointer: the top-level window's margin.
        e2e::move_pointer(e2e::toplevel_x + 5, e2e::toplevel_y + 5);
        e2e::type_key(w.at(0).c_str());
    } else if (step.action == "menu") {
        return choose(step);
    } else if (step.action == "resize") {
        width = std::stoi(w.at(0));
        height = std::stoi(w.at(1));
        e2e::resize_toplevel(width, height);
    } else {
        return testing::AssertionFailure() << "no such action";
    }
    return testing::AssertionSuccess();
}

// The picture after a step, once the program has settled at its size.
testing::AssertionResult settled_picture(e2e::Program& program, int width, int height, e2e::Image& picture)
{
    e2e::ScreenRect place;
    if (testing::AssertionResult settled = e2e::wait_until_settled(program, place, picture); !settled)
        return settled;
    if (place.width != width || place.height != height)
        return testing::AssertionFailure() << "the window settled at " << place.width << "x" << place.height
                                           << ", not " << width << "x" << height;
    return testing::AssertionSuccess();
}

testing::AssertionResult ended(e2e::Program& program)
{
    if (testing::AssertionResult exited = e2e::wait_exit(program); !exited)
        return exited;
    if (program.status != 0)
        return testing::AssertionFailure() << "the program ended with status " << program.status;
    return testing::AssertionSuccess();
}

testing::AssertionResult run_session(const std::vector<Step>& session, const std::string& folder)
{
    std::unique_ptr<e2e::Program> program;
    int width = 0, height = 0;
    for (size_t i = 0; i < session.size(); ++i) {
        const Step& step = session[i];
        testing::AssertionResult done = send(step, program, width, height);
        e2e::Image picture;
        if (done && i + 1 == session.size())
            done = ended(*program);
        else if (done)
            done = settled_picture(*program, width, height, picture);
        if (!done)
            return testing::AssertionFailure() << step.name << ": " << done.message();
        if (picture.width == 0)
            continue;
        const std::string path = folder + "/" + step.name + ".png";
        if (!lessons::write_png(picture, path))
            return testing::AssertionFailure() << "cannot write " << path;
        std::printf("%s\n", path.c_str());
    }
    return testing::AssertionSuccess();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: browser-reference SESSION OUTDIR\n");
        return 2;
    }
    const std::vector<std::vector<Step>> sessions = read_sessions(argv[1]);
    if (sessions.empty()) {
        std::fprintf(stderr, "browser-reference: no steps in %s\n", argv[1]);
        return 1;
    }
    for (const std::vector<Step>& session : sessions) {
        if (testing::AssertionResult done = run_session(session, argv[2]); !done) {
            std::fprintf(stderr, "browser-reference: %s\n", done.message());
            return 1;
        }
    }
    return 0;
}
