// make-handouts [--program PAGE ICON] GUIDE STYLE OUTDIR: writes the lesson guide
// as three HTML pages into OUTDIR, lessons.html (the guide), worksheet.html
// and answer-key.html, each with the style sheet STYLE inside it, and copies
// the pictures they show beside them, at the paths the guide gives relative
// to its own folder. Fails, naming it, on a link that leads nowhere in the
// guide or a picture that is missing, so that the installed pages open whole.
// With --program, each page links to PAGE, the program's page beside them
// (the browser build's index.html), and has ICON, the program's icon beside
// them, as its own.
#include "tools/make_handouts/handouts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool read_text(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return !in.bad();
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "make-handouts: %s\n", message.c_str());
    return 1;
}

bool is_web_address(const std::string& target)
{
    return target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string program_page, program_icon;
    if (argc == 7 && std::string(argv[1]) == "--program") {
        program_page = argv[2];
        program_icon = argv[3];
        argc -= 3;
        argv += 3;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-handouts [--program PAGE ICON] GUIDE STYLE OUTDIR\n");
        return 2;
    }
    const fs::path guide_path = argv[1], style_path = argv[2], out_dir = argv[3];
    std::string text, style, error;
    if (!read_text(guide_path, text))
        return fail("can't read " + guide_path.string());
    if (!read_text(style_path, style))
        return fail("can't read " + style_path.string());
    handouts::Guide guide;
    if (!handouts::parse_guide(text, guide, error))
        return fail(guide_path.string() + ": " + error);

    std::set<std::string> ids;
    std::set<fs::path> pictures;
    for (const handouts::Section& section : guide.sections) {
        ids.insert(handouts::heading_id(section.heading));
        for (const handouts::Block& block : section.blocks)
            if (block.kind == handouts::BlockKind::picture)
                pictures.insert(block.path);
    }
    for (const std::string& target : handouts::link_targets(guide)) {
        if (is_web_address(target))
            continue;
        if (target.empty() || target[0] != '#' || !ids.count(target.substr(1)))
            return fail(guide_path.string() + ": the link \"" + target +
                        "\" leads to no section of the guide (link only to its own headings or the web)");
    }
    const fs::path source_dir = guide_path.parent_path();
    for (const fs::path& picture : pictures) {
        if (picture.is_absolute() || picture.lexically_normal().string().rfind("..", 0) == 0)
            return fail(guide_path.string() + ": the picture " + picture.string() + " lies outside the guide's folder");
        if (!fs::is_regular_file(source_dir / picture))
            return fail(guide_path.string() + ": the picture " + (source_dir / picture).string() + " is missing");
    }

    std::error_code fs_error;
    fs::create_directories(out_dir, fs_error);
    // Pictures of an earlier run that the guide no longer shows go.
    std::set<fs::path> picture_dirs;
    for (const fs::path& picture : pictures)
        picture_dirs.insert(out_dir / picture.parent_path());
    for (const fs::path& dir : picture_dirs) {
        if (fs::is_directory(dir))
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.path().extension() == ".png")
                    fs::remove(entry.path(), fs_error);
        fs::create_directories(dir, fs_error);
    }
    for (const fs::path& picture : pictures) {
        fs::copy_file(source_dir / picture, out_dir / picture, fs::copy_options::overwrite_existing, fs_error);
        if (fs_error)
            return fail("can't copy " + (source_dir / picture).string() + ": " + fs_error.message());
    }
    for (handouts::Handout handout :
         {handouts::Handout::guide, handouts::Handout::worksheet, handouts::Handout::answer_key}) {
        const fs::path page = out_dir / handouts::handout_file(handout);
        std::ofstream out(page, std::ios::binary);
        out << handouts::handout_html(guide, handout, style, {program_page, program_icon});
        if (!out.flush())
            return fail("can't write " + page.string());
    }
    return 0;
}
