// MTL reader: counts the materials of a library, then fills them in.
#include "model/mox.h"
#include "model/scan.h"

#include <cstdio>

namespace {

void set_colour(float* colour, float r, float g, float b)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = 1.0f;
}

MoxMaterial default_material()
{
    MoxMaterial material;
    set_colour(material.diffuse, 0.8f, 0.8f, 0.8f);
    set_colour(material.ambient, 0.2f, 0.2f, 0.2f);
    set_colour(material.specular, 0.0f, 0.0f, 0.0f);
    material.shininess = 65.0f;
    return material;
}

// Counting pass: "default" plus one material per new-material statement.
uint32_t count_materials(MoxScanner* file)
{
    uint32_t count = 1;
    std::string token;
    std::string name;
    while (moxScanToken(file, &token)) {
        if (token[0] == 'n') {
            moxScanName(file, &name);
            ++count;
        } else {
            moxScanSkipLine(file);
        }
    }
    return count;
}

// Scans up to three floats into red, green and blue; stops at the first that fails.
void fill_colour(MoxScanner* file, float* colour)
{
    for (int i = 0; i < 3; ++i)
        if (moxScanFloat(file, &colour[i]) != 1)
            return;
}

// The library's exponent (0 to 1000) on OpenGL's scale (0 to 128).
void fill_shininess(MoxScanner* file, MoxMaterial* material)
{
    moxScanFloat(file, &material->shininess);
    float fraction = float(double(material->shininess) * 0.001);
    material->shininess = float(double(fraction) * 128.0);
}

// Filling pass; never goes past the materials the counting pass sized.
void fill_materials(MoxScanner* file, std::vector<MoxMaterial>* materials)
{
    size_t current = 0;
    std::string token;
    std::string name;
    while (moxScanToken(file, &token)) {
        MoxMaterial& material = (*materials)[current];
        char second = token.size() > 1 ? token[1] : '\0';
        switch (token[0]) {
        case 'n': {
            uint32_t line = file->line;
            moxScanName(file, &name);
            if (current + 1 >= materials->size()) {
                std::fprintf(stderr, "moxReadMTL(): unexpected statement in \"%s\" line %u.\n",
                             file->path.c_str(), line);
                throw MoxFailure{1};
            }
            (*materials)[++current].name = name;
            break;
        }
        case 'K':
            if (second == 'a')
                fill_colour(file, material.ambient);
            else if (second == 'd')
                fill_colour(file, material.diffuse);
            else if (second == 's')
                fill_colour(file, material.specular);
            else
                moxScanSkipLine(file);
            break;
        case 'N':
            fill_shininess(file, &material);
            break;
        default:
            moxScanSkipLine(file);
            break;
        }
    }
}

}  // namespace

std::string moxPathPrefix(const char* path)
{
    std::string prefix = path;
    size_t slash = prefix.rfind('/');
    if (slash == std::string::npos)
        prefix.clear();
    else
        prefix.resize(slash + 1);
    return prefix;
}

void moxReadMTL(MoxModel* model, const char* name)
{
    std::string file_name = moxPathPrefix(model->path.c_str()) + name;
    MoxScanner file;
    if (!moxScanOpen(&file, file_name.c_str(),
                     "moxReadMTL() failed: can't read material file \"%s\".\n")) {
        std::fprintf(stderr, "moxReadMTL() failed: can't open material file \"%s\".\n",
                     file_name.c_str());
        throw MoxFailure{1};
    }
    uint32_t count = count_materials(&file);
    moxScanRewind(&file);
    std::vector<MoxMaterial> materials(count, default_material());
    materials[0].name = "default";
    fill_materials(&file, &materials);
    model->materials = std::move(materials);
    model->material_count = count;
}
