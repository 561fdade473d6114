// The lesson guide (docs/lessons.md) as three printable HTML pages: the
// guide itself, a worksheet for students and its answer key.
//
// The guide is written in a small part of Markdown: "# " and "## " headings,
// paragraphs, fenced code blocks, pictures on a line of their own
// ("![caption](path)"), lists numbered "1. " (the contents), and in running
// text `code`, **bold** and [links](target). An exercise is a section whose
// heading starts with its number ("## 4. Turning about the y axis"). Its
// blocks up to and including the paragraph that starts with "**Question.**"
// set the exercise; every block after it is the answer: pictures, matrices
// and explanation.
#pragma once

#include <string>
#include <vector>

namespace handouts {

enum class BlockKind { paragraph, code, picture, numbered_list };

// One block of the guide: a paragraph or a list (its inline Markdown, a
// list's items one per line), a fenced code block (its lines and the
// fence's language) or a picture (caption and path).
struct Block {
    BlockKind kind = BlockKind::paragraph;
    std::string text;
    std::string language;
    std::string path;
    int line = 0;  // where it starts in the guide, from 1
};

// A section: everything from one "## " heading to the next (the part before
// the first, with the title, is section 0). For an exercise, the blocks from
// answer_start on are its answer.
struct Section {
    std::string heading;  // without the "## "
    std::vector<Block> blocks;
    bool exercise = false;
    size_t answer_start = 0;
};

struct Guide {
    std::string title;
    std::vector<Section> sections;
};

// Reads the guide's text into sections. False, with a one-line message
// naming the line, on an unclosed code block or an exercise without a
// question.
bool parse_guide(const std::string& text, Guide& guide, std::string& error);

// The id a heading's anchor gets, as the usual Markdown renderers make it:
// "8. Translate, then rotate" gives "8-translate-then-rotate".
std::string heading_id(const std::string& heading);

// Inline Markdown as HTML, and as the plain text a reader sees.
std::string inline_html(const std::string& markdown);
std::string plain_text(const std::string& markdown);

// Every link target of the guide's text, in order.
std::vector<std::string> link_targets(const Guide& guide);

// The sentences of the exercises' answers, as plain text: what no worksheet
// may contain.
std::vector<std::string> answer_sentences(const Guide& guide);

enum class Handout { guide, worksheet, answer_key };

// The program's page beside the handouts (the browser build's index.html)
// and its icon, both relative to the pages; empty where there is none.
struct ProgramLink {
    std::string page;
    std::string icon;
};

// The HTML page of one handout, with the style sheet inside it. Pictures stay
// links to their paths, relative to the page. With a program page, the page
// links to it at its top (on screen only) and has the program's icon as its
// own; without one it has neither.
std::string handout_html(const Guide& guide, Handout handout, const std::string& style,
                         const ProgramLink& program = {});

// The file name of each handout's page in the output folder.
const char* handout_file(Handout handout);

}  // namespace handouts
