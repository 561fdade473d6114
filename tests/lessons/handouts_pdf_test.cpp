// The worksheet and the answer key on paper: make-handouts writes them from
// docs/lessons.md, WeasyPrint renders each to PDF on A4 and on Letter, and
// the text of every page is read back with pdftotext. Each stays within its
// page bound, no exercise is split across pages, the worksheet holds every
// question and no sentence of any answer, the answer key holds every answer,
// and neither prints the developers' regeneration notes.
#include "tools/make_handouts/handouts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a command line through the shell; its output, or "" with ok false.
std::string run(const std::string& command, bool& ok)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        ok = false;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    ok = pclose(pipe) == 0;
    return output;
}

// Runs of white space as one blank, as a reader takes line and page breaks.
std::string squeeze(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (blank) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(squeeze(part)) != std::string::npos; }

// The page (from 0) whose text holds part, or -1.
int page_of(const std::vector<std::string>& pages, const std::string& part)
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (contains(pages[i], part))
            return static_cast<int>(i);
    return -1;
}

struct Paper {
    const char* name;  // as CSS names the size
};

struct Printed {
    handouts::Handout handout;
    const char* what;
    int page_bound;
};

// The worksheet: a page of background, then two exercises to a page. The
// answer key: two pages of background and the start picture, then one
// exercise to a page.
const Printed printed[] = {
    {handouts::Handout::worksheet, "worksheet", 7},
    {handouts::Handout::answer_key, "answer key", 13},
};
const Paper papers[] = {{"A4"}, {"letter"}};

class Handouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/orbilux-handouts-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        bool ok = true;
        const std::string made = run(std::string("'" MAKE_HANDOUTS "' '" ORBILUX_SOURCE_DIR "/docs/lessons.md' '"
                                                 ORBILUX_SOURCE_DIR "/docs/handout.css' '") +
                                         dir.string() + "'",
                                     ok);
        ASSERT_TRUE(ok) << made;
        std::string error;
        ASSERT_TRUE(handouts::parse_guide(read_file(ORBILUX_SOURCE_DIR "/docs/lessons.md"), guide, error)) << error;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The handout as WeasyPrint prints it on the paper: the text of each page.
    std::vector<std::string> print(handouts::Handout handout, const Paper& paper)
    {
        const fs::path css = dir / (std::string(paper.name) + ".css");
        std::ofstream(css) << "@page { size: " << paper.name << " }\n";
        const fs::path pdf = dir / (std::string(handouts::handout_file(handout)) + "-" + paper.name + ".pdf");
        bool ok = true;
        const std::string rendered = run("weasyprint -s '" + css.string() + "' '" +
                                             (dir / handouts::handout_file(handout)).string() + "' '" + pdf.string() +
                                             "'",
                                         ok);
        EXPECT_TRUE(ok) << "weasyprint (Debian: apt-get install weasyprint) failed:\n" << rendered;
        const std::string text = run("pdftotext -enc UTF-8 '" + pdf.string() + "' -", ok);
        EXPECT_TRUE(ok) << "pdftotext (Debian: apt-get install poppler-utils) failed:\n" << text;
        std::vector<std::string> pages;
        std::stringstream in(text);
        for (std::string page; std::getline(in, page, '\f');)
            pages.push_back(squeeze(page));
        if (!pages.empty() && pages.back().empty())
            pages.pop_back();
        return pages;
    }

    fs::path dir;
    handouts::Guide guide;
};

// The question of an exercise, and the last paragraph of its answer.
std::string question(const handouts::Section& section)
{
    return handouts::plain_text(section.blocks[section.answer_start - 1].text);
}

std::string last_answer_sentence(const handouts::Section& section)
{
    handouts::Guide one;
    one.sections.push_back(section);
    const std::vector<std::string> sentences = handouts::answer_sentences(one);
    return sentences.empty() ? "" : sentences.back();
}

TEST_F(Handouts, EachExerciseWholeOnItsPageWithinTheBound)
{
    for (const Printed& p : printed)
        for (const Paper& paper : papers) {
            const std::vector<std::string> pages = print(p.handout, paper);
            const std::string where = std::string(p.what) + " on " + paper.name;
            EXPECT_LE(pages.size(), static_cast<size_t>(p.page_bound)) << where << " takes " << pages.size() << " pages";
            int exercises = 0;
            for (const handouts::Section& section : guide.sections) {
                if (!section.exercise)
                    continue;
                ++exercises;
                const int first = page_of(pages, section.heading);
                const std::string last =
                    p.handout == handouts::Handout::worksheet ? question(section) : last_answer_sentence(section);
                EXPECT_NE(first, -1) << where << ": no page shows the heading \"" << section.heading << "\"";
                EXPECT_EQ(page_of(pages, last), first)
                    << where << ": exercise \"" << section.heading << "\" does not end on the page it starts on ("
                    << last << ")";
            }
            EXPECT_EQ(exercises, 11) << "the guide's exercises";
            for (const std::string& page : pages)
                EXPECT_FALSE(contains(page, "render-lessons")) << where << " prints the notes on regenerating the pictures";
        }
}

TEST_F(Handouts, WorksheetHoldsTheQuestionsAndNoAnswer)
{
    const std::vector<std::string> sentences = handouts::answer_sentences(guide);
    ASSERT_GE(sentences.size(), 11u) << "an answer to each exercise";
    for (const Paper& paper : papers) {
        std::string worksheet, key;
        for (const std::string& page : print(handouts::Handout::worksheet, paper))
            worksheet += page + " ";
        for (const std::string& page : print(handouts::Handout::answer_key, paper))
            key += page + " ";
        for (const handouts::Section& section : guide.sections) {
            if (section.exercise) {
                EXPECT_TRUE(contains(worksheet, question(section)))
                    << "the worksheet on " << paper.name << " lacks the question of \"" << section.heading << "\"";
            }
        }
        for (const std::string& sentence : sentences) {
            EXPECT_FALSE(contains(worksheet, sentence))
                << "the worksheet on " << paper.name << " gives away an answer: \"" << sentence << "\"";
            EXPECT_TRUE(contains(key, sentence)) << "the answer key on " << paper.name << " lacks \"" << sentence << "\"";
        }
    }
}

}  // namespace
