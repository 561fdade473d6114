// MTL reader: counts the materials of a library, then fills them in.
#include "model/file.h"
#include "model/messages.h"
#include "model/reader.h"
#include "model/scan.h"

namespace {

// Alpha is always set to 1 here. fill_colour later overwrites only the first three floats, so a
// library cannot change it.
void set_colour(float* colour, float r, float g, float b)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = 1.0f;
}

// What a material keeps for each statement its library leaves out. The shininess of 65 is already
// on the 0 to 128 scale, because only fill_shininess rescales.
MoxMaterial default_material()
{
    MoxMaterial material;
    set_colour(material.diffuse, 0.8f, 0.8f, 0.8f);
    set_colour(material.ambient, 0.2f, 0.2f, 0.2f);
    set_colour(material.specular, 0.0f, 0.0f, 0.0f);
    material.shininess = 65.0f;
    return material;
}

// Borrows the text and the path without owning either, so both must outlive the two passes.
struct MtlText {
    const char* begin;
    const char* end;
    const std::string& path;
};

// Counting pass: "default" plus one material per new-material statement.
uint32_t count_materials(const MtlText& text)
{
    // Starts at 1 for the "default" entry, so even an empty library gives one material.
    uint32_t count = 1;
    std::string name;
    for (const char* p = mox_skip_byte_order_mark(text.begin, text.end);;) {
        p = mox_skip_space(p);
        if (p == text.end)
            break;
        const char* word_end = mox_token_end(p, text.end);
        // Only the first letter is tested, as in the switch of fill_materials. The two tests must
        // stay alike or the counts drift apart.
        if (*p == 'n') {
            p = mox_rest_of_line_name(word_end, text.end, &name);
            ++count;
        } else {
            p = mox_skip_line(word_end, text.end);
        }
    }
    return count;
}

// Scans up to three floats into red, green and blue; stops at the first that fails.
const char* fill_colour(const MtlText& text, const char* p, float* colour)
{
    // If green fails to scan, blue is not tried and keeps its earlier value, 0.8 for an untouched
    // diffuse colour.
    for (int i = 0; i < 3; ++i)
        if (!mox_scan_float(&p, text.end, &colour[i]))
            break;
    return p;
}

// The library's exponent (0 to 1000) on OpenGL's scale (0 to 128).
const char* fill_shininess(const MtlText& text, const char* p, MoxMaterial* material)
{
    mox_scan_float(&p, text.end, &material->shininess);
    // An exponent of 250 becomes 0.25, then 32. Rounding to float between the two steps can affect
    // the last bit of the result.
    const float fraction = float(double(material->shininess) * 0.001);
    material->shininess = float(double(fraction) * 128.0);
    return p;
}

// Filling pass; never goes past the materials the counting pass sized.
void fill_materials(const MtlText& text, std::vector<MoxMaterial>* materials)
{
    // Statements ahead of the first new-material statement change entry 0, the default material.
    size_t current = 0;
    std::string name;
    for (const char* p = mox_skip_byte_order_mark(text.begin, text.end);;) {
        p = mox_skip_space(p);
        if (p == text.end)
            break;
        const char* word_end = mox_token_end(p, text.end);
        MoxMaterial& material = (*materials)[current];
        // A one-letter word gets '\0' instead of the character after it, so a lone K falls through
        // to the skipped line.
        const char second = word_end - p > 1 ? p[1] : '\0';
        switch (*p) {
        case 'n':
            p = mox_rest_of_line_name(word_end, text.end, &name);
            // The passes can disagree: after "Kd 1 1 1 newmtl x" this pass reads on behind the
            // numbers and meets the n word, while the counting pass skipped that whole line.
            if (current + 1 >= materials->size()) {
                mox_message(stderr, "moxReadMTL(): unexpected statement in \"%s\" line %u.\n", text.path.c_str(),
                           mox_line_at(text.begin, word_end));
                throw MoxFailure{1};
            }
            (*materials)[++current].name = name;
            break;
        case 'K':
            if (second == 'a')
                p = fill_colour(text, word_end, material.ambient);
            else if (second == 'd')
                p = fill_colour(text, word_end, material.diffuse);
            else if (second == 's')
                p = fill_colour(text, word_end, material.specular);
            else
                p = mox_skip_line(word_end, text.end);
            break;
        case 'N':
            p = fill_shininess(text, word_end, &material);
            break;
        default:
            p = mox_skip_line(word_end, text.end);
            break;
        }
    }
}

}  // namespace

// Keeps the last separator: "models/car.obj" gives "models/", and a bare file name gives an empty
// prefix. The path must not be null.
std::string moxPathPrefix(const char* path)
{
    std::string prefix = path;
    size_t slash = prefix.find_last_of(mox_path_separators);
    if (slash == std::string::npos)
        prefix.clear();
    else
        prefix.resize(slash + 1);
    return prefix;
}

std::vector<MoxMaterial> mox_read_library(const std::string& file_name, const MoxLibraryOpener* open_library)
{
    MoxFileBytes bytes;
    // Stays cannot_open when the opener returns false, so that case reports the same error as a
    // file that can't be opened.
    MoxFileResult result = MoxFileResult::cannot_open;
    if (!open_library) {
        result = mox_read_file_bytes(file_name.c_str(), &bytes);
    } else {
        std::string text;
        if ((*open_library)(file_name, &text)) {
            mox_hold_text(text, &bytes);
            result = MoxFileResult::ok;
        }
    }
    if (result == MoxFileResult::cannot_open) {
        mox_message(stderr, "moxReadMTL() failed: can't open material file \"%s\".\n", file_name.c_str());
        throw MoxFailure{1};
    }
    if (result == MoxFileResult::cannot_read) {
        mox_message(stderr, "moxReadMTL() failed: can't read material file \"%s\".\n", file_name.c_str());
        throw MoxFailure{1};
    }
    const MtlText text{bytes.data, bytes.data + bytes.size, file_name};
    // Full size from the start: the filling pass holds references into the vector and never grows
    // it.
    std::vector<MoxMaterial> materials(count_materials(text), default_material());
    materials[0].name = "default";
    fill_materials(text, &materials);
    return materials;
}

// The library name is taken relative to the model's own directory. If reading throws, the model's
// materials and count stay as they were.
void moxReadMTL(MoxModel* model, const char* name)
{
    model->materials = mox_read_library(moxPathPrefix(model->path.c_str()) + name, nullptr);
    model->material_count = uint32_t(model->materials.size());
}
