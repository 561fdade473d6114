/*
 * Parses the lesson guide's Markdown into sections of blocks and renders them as HTML or plain
 * text. parse_guide cuts the text into blocks but leaves the inline marks of paragraphs, lists and
 * captions in place; render_inline interprets those later, when a page is written or plain text is
 * asked for. A last pass of parse_guide fixes where each exercise's answer begins, and both
 * handout_html's worksheet and answer_sentences rely on that index. The functions that take a
 * finished Guide only read it, so parse_guide has to succeed first.
 */
#include "tools/make_handouts/handouts.h"

#include <cctype>
#include <sstream>

namespace handouts {

namespace {

// compare clamps the range to the text's length, so a text shorter than the start, even an empty
// one, gives false instead of throwing.
bool starts_with(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// "12. " at the start of a line: its length, or 0.
size_t number_prefix(const std::string& line)
{
    size_t i = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
        ++i;
    // The size test comes before line[i] and line[i + 1] are read. "12. Scale" stops with i = 2
    // and gives 4; "12.5 units" and "12." give 0.
    if (i == 0 || i + 1 >= line.size() || line[i] != '.' || line[i + 1] != ' ')
        return 0;
    return i + 2;
}

// "![caption](path)" making up the whole line.
bool parse_picture(const std::string& line, std::string& caption, std::string& path)
{
    // The prefix test also proves the line is not empty, which back() requires.
    if (!starts_with(line, "![") || line.back() != ')')
        return false;
    // For "![a](b.png)", 11 characters long, middle is 3: the caption is the 1 character from 2,
    // the path the 11 - 3 - 3 = 5 characters from 5.
    const size_t middle = line.find("](");
    if (middle == std::string::npos)
        return false;
    caption = line.substr(2, middle - 2);
    path = line.substr(middle + 2, line.size() - middle - 3);
    return !path.empty() && path.find(' ') == std::string::npos;
}

// Builds a new string in one pass, so the ampersands it writes are not escaped again. Double
// quotes are replaced but single quotes are not: attribute values made with it must stand in
// double quotes.
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Walks inline Markdown once for both renderings: html or plain text.
std::string render_inline(const std::string& text, bool html)
{
    std::string out;
    bool strong = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Code spans are taken whole, so stars and brackets inside them stay literal. A backtick
        // without a partner falls through to the end of the loop and is copied as it is.
        if (c == '`') {
            const size_t end = text.find('`', i + 1);
            if (end != std::string::npos) {
                const std::string code = text.substr(i + 1, end - i - 1);
                out += html ? "<code>" + escape(code) + "</code>" : code;
                i = end + 1;
                continue;
            }
        } else if (starts_with(text.substr(i, 2), "**")) {
            // The same mark opens and closes bold, so the flag flips at each one; plain text just
            // drops the mark.
            strong = !strong;
            if (html)
                out += strong ? "<strong>" : "</strong>";
            i += 2;
            continue;
        } else if (c == '[') {
            const size_t middle = text.find("](", i);
            // A missing "](" makes end npos as well, so the next test covers both searches.
            const size_t end = middle == std::string::npos ? middle : text.find(')', middle);
            // Another '[' before the "](" means this one is not the link's own. In "see [1] or
            // [a](#b)" the first bracket is copied as text and the link starts at the second.
            if (end != std::string::npos && text.find('[', i + 1) > middle) {
                // The label is rendered by a nested call, so bold and code work inside it. That
                // call has its own bold flag and closes what it opened before the link ends.
                const std::string label = render_inline(text.substr(i + 1, middle - i - 1), html);
                const std::string target = text.substr(middle + 2, end - middle - 2);
                out += html ? "<a href=\"" + escape(target) + "\">" + label + "</a>" : label;
                i = end + 1;
                continue;
            }
        }
        out += html ? escape(std::string(1, c)) : std::string(1, c);
        ++i;
    }
    // Closes bold left open by an unpaired mark, so that it can't run on into the rest of the
    // page.
    if (html && strong)
        out += "</strong>";
    return out;
}

// Creates a section without a heading when a block comes before the first "## ". A title alone
// creates none, so a guide may have no such section; handout_html tests for it by the empty
// heading.
void add_block(Guide& guide, Block block)
{
    if (guide.sections.empty())
        guide.sections.emplace_back();
    guide.sections.back().blocks.push_back(std::move(block));
}

// Ruled lines under a worksheet's question, to write the answer on.
constexpr int answer_lines = 6;

// The link to the program: a line of its own above the title on screen,
// nothing on paper.
const char* const program_link_style = "nav.program { margin-bottom: 1em; font-size: 10pt; }\n"
                                       "@media print { nav.program { display: none; } }\n";

// The worksheet and the answer key say what they are under the title.
const char* const worksheet_intro =
    "Start Orbilux. For each exercise set the values in the command window, write your answer to the "
    "question, and only then look at the two views to check it.";
const char* const answer_key_intro =
    "The answers to the worksheet: for each exercise the window as the program draws it at the "
    "exercise's values, the model's matrix, and what they show.";

}  // namespace

bool parse_guide(const std::string& text, Guide& guide, std::string& error)
{
    // Clears what an earlier parse left. After a failure the guide holds the sections read so far.
    guide = Guide{};
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // getline leaves the carriage return of CRLF files. With it an empty line would not
            // count as empty, and a closing fence would not equal the three backticks.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
    }
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        Block block;
        // Set before the branches below move i past the block; i counts from 0.
        block.line = static_cast<int>(i + 1);
        if (line.empty()) {
            ++i;
            continue;
        }
        if (starts_with(line, "```")) {
            block.kind = BlockKind::code;
            block.language = line.substr(3);
            ++i;
            // Lines in the block are taken unread, so a "# " there is no heading. Just a line of
            // exactly three backticks closes it.
            while (i < lines.size() && lines[i] != "```")
                block.text += lines[i++] + "\n";
            if (i == lines.size()) {
                error = "line " + std::to_string(block.line) + ": the code block is not closed";
                return false;
            }
            ++i;
        } else if (starts_with(line, "## ")) {
            Section section;
            section.heading = line.substr(3);
            section.exercise = number_prefix(section.heading) > 0;
            guide.sections.push_back(section);
            ++i;
            // Headings change the guide directly and skip add_block at the end of the loop.
            continue;
        } else if (starts_with(line, "# ")) {
            guide.title = line.substr(2);
            ++i;
            continue;
        } else if (parse_picture(line, block.text, block.path)) {
            block.kind = BlockKind::picture;
            ++i;
        } else {
            // The first line decides the kind for the whole run up to an empty line, a fence or a
            // '#'. List lines lose their numbers and keep their line ends: "1. A" and "2. B"
            // become "A\nB\n". Paragraph lines are joined with blanks.
            block.kind = number_prefix(line) > 0 ? BlockKind::numbered_list : BlockKind::paragraph;
            while (i < lines.size() && !lines[i].empty() && !starts_with(lines[i], "```") &&
                   !starts_with(lines[i], "#")) {
                if (block.kind == BlockKind::numbered_list)
                    block.text += lines[i].substr(number_prefix(lines[i])) + "\n";
                else
                    block.text += (block.text.empty() ? "" : " ") + lines[i];
                ++i;
            }
        }
        add_block(guide, block);
    }
    for (Section& section : guide.sections) {
        if (!section.exercise)
            continue;
        // 0 can stand for "no question found" because a match stores b + 1, at least 1. With
        // several question paragraphs the last one counts. If the question is the last block, the
        // index equals blocks.size() and the answer is empty.
        section.answer_start = 0;
        for (size_t b = 0; b < section.blocks.size(); ++b)
            if (section.blocks[b].kind == BlockKind::paragraph && starts_with(section.blocks[b].text, "**Question.**"))
                section.answer_start = b + 1;
        if (section.answer_start == 0) {
            error = "exercise \"" + section.heading + "\" has no paragraph starting with **Question.**";
            return false;
        }
    }
    return true;
}

// Both the section ids in handout_html and the link check in main use this result, so a change
// here moves them together. Other ASCII punctuation is dropped, which lets the id go into its
// attribute unescaped.
std::string heading_id(const std::string& heading)
{
    std::string id;
    for (char c : heading) {
        // isalnum and tolower are undefined for negative values, which bytes beyond ASCII can have
        // as plain char.
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_')
            id += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            id += '-';
        else if (u >= 0x80)
            id += c;  // letters beyond ASCII stay as they are
    }
    return id;
}

std::string inline_html(const std::string& markdown) { return render_inline(markdown, true); }
std::string plain_text(const std::string& markdown) { return render_inline(markdown, false); }

// Searches the stored Markdown, where links are still unrendered; code blocks and captions are not
// searched. An empty target is returned too, and main refuses it.
std::vector<std::string> link_targets(const Guide& guide)
{
    std::vector<std::string> targets;
    for (const Section& section : guide.sections)
        for (const Block& block : section.blocks) {
            if (block.kind != BlockKind::paragraph && block.kind != BlockKind::numbered_list)
                continue;
            for (size_t start = block.text.find("]("); start != std::string::npos;
                 start = block.text.find("](", start + 2)) {
                const size_t end = block.text.find(')', start);
                if (end != std::string::npos)
                    targets.push_back(block.text.substr(start + 2, end - start - 2));
            }
        }
    return targets;
}

std::vector<std::string> answer_sentences(const Guide& guide)
{
    std::vector<std::string> sentences;
    for (const Section& section : guide.sections) {
        if (!section.exercise)
            continue;
        for (size_t b = section.answer_start; b < section.blocks.size(); ++b) {
            if (section.blocks[b].kind != BlockKind::paragraph)
                continue;
            // Marks are removed before splitting, so a sentence holds the words as read and a full
            // stop before closing stars still ends it.
            const std::string text = plain_text(section.blocks[b].text);
            std::string sentence;
            for (size_t i = 0; i < text.size(); ++i) {
                sentence += text[i];
                // An end mark counts if a blank or the end of the text follows. "Scale by 1.5.
                // Then turn." gives two sentences, and the point in 1.5 splits nothing.
                const bool end = (text[i] == '.' || text[i] == '?' || text[i] == '!') &&
                                 (i + 1 == text.size() || text[i + 1] == ' ');
                if (end) {
                    sentences.push_back(sentence);
                    sentence.clear();
                    if (i + 1 < text.size())
                        ++i;  // the blank after it
                }
            }
            // Keeps a last piece that has no end mark.
            if (!sentence.empty())
                sentences.push_back(sentence);
        }
    }
    return sentences;
}

const char* handout_file(Handout handout)
{
    switch (handout) {
    case Handout::guide: return "lessons.html";
    case Handout::worksheet: return "worksheet.html";
    case Handout::answer_key: return "answer-key.html";
    }
    // Reached just for a value outside the enumerators.
    return "";
}

namespace {

void write_block(std::ostringstream& out, const Block& block)
{
    switch (block.kind) {
    case BlockKind::paragraph: out << "<p>" << inline_html(block.text) << "</p>\n"; break;
    case BlockKind::code:
        // Code is escaped but not rendered, so stars in it stay stars. A fence marked "c" gets the
        // class "code"; another language or none gets "matrix".
        out << "<pre class=\"" << (block.language == "c" ? "code" : "matrix") << "\"><code>" << escape(block.text)
            << "</code></pre>\n";
        break;
    case BlockKind::picture:
        // An attribute can't hold tags, so the alternative text is the plain caption, while the
        // visible caption keeps its inline formatting.
        out << "<figure><img src=\"" << escape(block.path) << "\" alt=\"" << escape(plain_text(block.text))
            << "\"><figcaption>" << inline_html(block.text) << "</figcaption></figure>\n";
        break;
    case BlockKind::numbered_list: {
        out << "<ol class=\"contents\">\n";
        // parse_guide ended each item with a newline; getline yields no extra empty item after the
        // last.
        std::istringstream items(block.text);
        for (std::string item; std::getline(items, item);)
            out << "<li>" << inline_html(item) << "</li>\n";
        out << "</ol>\n";
        break;
    }
    }
}

}  // namespace

std::string handout_html(const Guide& guide, Handout handout, const std::string& style,
                         const ProgramLink& program)
{
    const char* body_class = handout == Handout::guide ? "guide" : handout == Handout::worksheet ? "worksheet" : "answer-key";
    const char* subtitle = handout == Handout::worksheet ? "Worksheet" : handout == Handout::answer_key ? "Answer key" : "";
    std::ostringstream out;
    // The title element shows tags as text, hence plain text, then escaped. The style sheet goes
    // in as it stands, so it must not contain a closing style tag. The program link's rules follow
    // it and win over equally specific ones.
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
        << escape(plain_text(guide.title)) << (*subtitle ? std::string(": ") + subtitle : "") << "</title>\n<style>\n"
        << style << (program.page.empty() ? "" : program_link_style) << "</style>\n";
    // The page alone decides whether there is a link and an icon; an icon given without a page is
    // ignored.
    if (!program.page.empty())
        out << "<link rel=\"icon\" type=\"image/png\" href=\"" << escape(program.icon) << "\">\n";
    out << "</head>\n<body class=\"" << body_class << "\">\n<header>\n";
    if (!program.page.empty())
        out << "<nav class=\"program\"><a href=\"" << escape(program.page) << "\">Open Orbilux</a></nav>\n";
    out << "<h1>" << inline_html(guide.title) << "</h1>\n";
    // The worksheet and the answer key replace the guide's introduction with their own. The
    // heading test matters for a guide that opens with "## ": its section 0 is an ordinary one and
    // would otherwise be written twice.
    if (handout == Handout::worksheet)
        out << "<p class=\"subtitle\">Worksheet</p>\n<p class=\"name-line\">Name <span></span> Class <span></span> "
               "Date <span></span></p>\n<p>"
            << worksheet_intro << "</p>\n";
    else if (handout == Handout::answer_key)
        out << "<p class=\"subtitle\">Answer key</p>\n<p>" << answer_key_intro << "</p>\n";
    else if (!guide.sections.empty() && guide.sections[0].heading.empty())
        for (const Block& block : guide.sections[0].blocks)
            write_block(out, block);
    out << "</header>\n";

    for (const Section& section : guide.sections) {
        // The introduction belongs to the guide's header above and is left out of the other two
        // pages.
        if (section.heading.empty())
            continue;
        out << "<section id=\"" << heading_id(section.heading) << "\" class=\""
            << (section.exercise ? "exercise" : "background") << "\">\n<h2>" << inline_html(section.heading)
            << "</h2>\n";
        for (size_t b = 0; b < section.blocks.size(); ++b) {
            const Block& block = section.blocks[b];
            // The worksheet drops an exercise's answer, and pictures wherever they stand, even
            // before the question or in background sections. With answer_start 3 of 5 blocks, it
            // writes blocks 0 to 2 less any pictures. The guide and the answer key write all
            // blocks.
            if (handout == Handout::worksheet &&
                ((section.exercise && b >= section.answer_start) || block.kind == BlockKind::picture))
                continue;
            write_block(out, block);
        }
        if (handout == Handout::worksheet && section.exercise) {
            out << "<div class=\"answer-room\">\n";
            for (int line = 0; line < answer_lines; ++line)
                out << "<div class=\"rule\"></div>\n";
            out << "</div>\n";
        }
        out << "</section>\n";
    }
    out << "</body>\n</html>\n";
    return out.str();
}

}  // namespace handouts
