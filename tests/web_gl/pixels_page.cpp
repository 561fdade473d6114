// The GL layer with its WebGL device, in a real browser: known cases drawn
// through the GL calls into a 64 x 64 canvas, read back at once (in the
// same task, before the browser may drop the drawing buffer) and compared
// with the colours that OpenGL 1.x's equations give, worked out by hand in
// the comments. One line per case, a closing count, and the page's
// <html data-web-gl-pixels> set to "passed" or "failed" (run_pixels.js
// opens the page).
#include "web/gl/context.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
// pixels_page.js: the RGBA values of a width x height block of the canvas
// from (x, y), rows from the bottom up.
void pixels_read(int x, int y, int width, int height, uint8_t* rgba);
void pixels_finish(int failed);
}

namespace {

constexpr int size = 64;  // the canvas, in pixels
// A channel may be this far from the value worked out (in 255ths): the
// equations' results are rounded to 8 bits once, and the hand's figures to
// whole numbers.
constexpr int tolerance = 2;

struct Rgb {
    int r, g, b;
};

// A pixel by its window coordinates (from the bottom left) and its colour.
struct Expected {
    int x, y;
    Rgb rgb;
};

struct PixelCase {
    const char* name;
    void (*draw)();
    std::vector<Expected> (*expected)();
};

const Rgb black = {0, 0, 0}, red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255},
          yellow = {255, 255, 0}, magenta = {255, 0, 255};

std::vector<Expected> at_centre(Rgb rgb)
{
    return {{32, 32, rgb}, {4, 4, rgb}, {59, 59, rgb}};
}

// A square from (x0, y0) to (x1, y1) at depth z, facing +z.
void square(float x0, float y0, float x1, float y1, float z = 0)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}

// The whole viewport, under identity matrices.
void fill(float z = 0)
{
    square(-1, -1, 1, 1, z);
}

// Lighting on, light 0 on, its light along the direction (x, y, z).
void light_along(float x, float y, float z)
{
    const GLfloat direction[4] = {x, y, z, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void normal(float x, float y, float z)
{
    const GLfloat n[3] = {x, y, z};
    glNormal3fv(n);
}

void material(GLenum pname, float r, float g, float b, float a = 1)
{
    const GLfloat v[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT_AND_BACK, pname, v);
}

// The lit cases' usual scene: light 0 straight on (along +z) and a
// diffuse material of (0.8, 0.4, 0.2).
void orange_straight_on()
{
    light_along(0, 0, 1);
    material(GL_DIFFUSE, 0.8f, 0.4f, 0.2f);
}

// The specular cases' scene: light 0 from above and in front, along
// (0, 1, 1), and a diffuse material of (0.4, 0.2, 0.1).
void light_from_above()
{
    light_along(0, 1, 1);
    material(GL_DIFFUSE, 0.4f, 0.2f, 0.1f);
}

// The whole viewport with the normal (x, y, z).
void fill_facing(float x, float y, float z)
{
    normal(x, y, z);
    fill();
}

// Window coordinates in pixels, for bitmaps, points and lines.
void pixel_projection()
{
    glMatrixMode(GL_PROJECTION);
    gluOrtho2D(0, size, 0, size);
    glMatrixMode(GL_MODELVIEW);
}

// 10 pixels wide, 3 rows from the bottom up, the leftmost pixel in a
// byte's highest bit: row 0 sets pixels 0 and 9, row 1 all ten, row 2 the
// even ones.
const GLubyte letter[6] = {0x80, 0x40, 0xFF, 0xC0, 0xAA, 0x80};

bool letter_bit(int col, int row)
{
    return (letter[2 * row + col / 8] >> (7 - col % 8)) & 1;
}

// Every pixel of the 12 x 5 block around the letter drawn with its lower
// left pixel at (x, y): ink where a bit is set, paper elsewhere.
void expect_letter(std::vector<Expected>& e, int x, int y, Rgb ink, Rgb paper)
{
    for (int row = -1; row <= 3; ++row)
        for (int col = -1; col <= 10; ++col) {
            const bool set = row >= 0 && row < 3 && col >= 0 && col < 10 && letter_bit(col, row);
            e.push_back({x + col, y + row, set ? ink : paper});
        }
}

const PixelCase cases[] = {
    {"a vertex colour",
     [] {
         glColor3ub(40, 120, 200);
         fill();
     },
     [] { return at_centre({40, 120, 200}); }},
    // Lit cases: the scene's ambient light 0.2 times the material's ambient
    // 0.2 gives 0.04 wherever the material's ambient is left as it is.
    {"diffuse light straight on",
     [] {
         orange_straight_on();
         fill_facing(0, 0, 1);
     },
     // 0.04 + 1 x (0.8, 0.4, 0.2) = (0.84, 0.44, 0.24)
     [] { return at_centre({214, 112, 61}); }},
    {"diffuse light at 60 degrees",
     [] {
         orange_straight_on();
         fill_facing(0.8660254f, 0, 0.5f);
     },
     // 0.04 + cos 60 x (0.8, 0.4, 0.2) = (0.44, 0.24, 0.14)
     [] { return at_centre({112, 61, 36}); }},
    {"a scaled modelview shortens the normal without GL_NORMALIZE",
     [] {
         orange_straight_on();
         glScalef(2, 2, 2);
         fill_facing(0, 0, 1);
     },
     // The normal matrix halves the normal: 0.04 + 0.5 x (0.8, 0.4, 0.2)
     [] { return at_centre({112, 61, 36}); }},
    {"GL_NORMALIZE gives the scaled normal its length back",
     [] {
         orange_straight_on();
         glEnable(GL_NORMALIZE);
         glScalef(2, 2, 2);
         fill_facing(0, 0, 1);
     },
     [] { return at_centre({214, 112, 61}); }},
    {"GL_NORMALIZE on a normal given short",
     [] {
         orange_straight_on();
         glEnable(GL_NORMALIZE);
         fill_facing(0, 0, 0.25f);
     },
     [] { return at_centre({214, 112, 61}); }},
    {"emission and ambient light on a face turned away",
     [] {
         const GLfloat ambient[4] = {0.2f, 0.1f, 0, 1};
         orange_straight_on();
         glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
         material(GL_AMBIENT, 0.5f, 0.5f, 0.5f);
         material(GL_EMISSION, 0.1f, 0, 0.2f);
         fill_facing(0, 0, -1);
     },
     // (0.1, 0, 0.2) + 0.2 x 0.5 + (0.2, 0.1, 0) x 0.5 = (0.3, 0.15, 0.3)
     [] { return at_centre({77, 38, 77}); }},
    {"with light 0 off, only emission and the scene's ambient light",
     [] {
         const GLfloat ambient[4] = {0.2f, 0.1f, 0, 1};
         light_along(0, 0, 1);
         glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
         glDisable(GL_LIGHT0);
         material(GL_AMBIENT, 0.5f, 0.5f, 0.5f);
         material(GL_EMISSION, 0.1f, 0, 0.2f);
         fill_facing(0, 0, 1);
     },
     // (0.1, 0, 0.2) + 0.2 x 0.5 = (0.2, 0.1, 0.3)
     [] { return at_centre({51, 26, 77}); }},
    {"colour material, clamped",
     [] {
         light_along(0, 0, 1);
         material(GL_DIFFUSE, 0, 0, 0);
         glEnable(GL_COLOR_MATERIAL);
         glColor3f(0.2f, 0.6f, 1);
         fill_facing(0, 0, 1);
     },
     // ambient = diffuse = the colour: 0.2 x c + 1 x c = (0.24, 0.72, 1.2 -> 1)
     [] { return at_centre({61, 184, 255}); }},
    {"colour material follows each vertex's colour",
     [] {
         light_along(0, 0, 1);
         glEnable(GL_COLOR_MATERIAL);
         normal(0, 0, 1);
         glBegin(GL_QUADS);
         glColor3f(0.5f, 0.25f, 0);
         glVertex3f(-1, -1, 0);
         glVertex3f(0, -1, 0);
         glVertex3f(0, 1, 0);
         glVertex3f(-1, 1, 0);
         glColor3f(0, 0.25f, 0.5f);
         glVertex3f(0, -1, 0);
         glVertex3f(1, -1, 0);
         glVertex3f(1, 1, 0);
         glVertex3f(0, 1, 0);
         glEnd();
     },
     // 0.2 x c + 1 x c for each square's own colour c
     [] { return std::vector<Expected>{{16, 32, {153, 77, 0}}, {48, 32, {0, 77, 153}}}; }},
    {"lit colours are clamped at the vertices, then shaded across the face",
     [] {
         light_along(0, 0, 1);
         material(GL_DIFFUSE, 1, 1, 1);
         material(GL_EMISSION, 0.6f, 0.6f, 0.6f);
         glBegin(GL_QUADS);
         normal(0, 0, -1);
         glVertex3f(-1, -1, 0);
         normal(0, 0, 1);
         glVertex3f(1, -1, 0);
         glVertex3f(1, 1, 0);
         normal(0, 0, -1);
         glVertex3f(-1, 1, 0);
         glEnd();
     },
     // Left 0.6 + 0.04 = 0.64, right 0.64 + 1 = 1.64 -> 1; pixel 32's centre
     // is 0.5078 of the way across: 0.64 + 0.5078 x 0.36 = 0.8228
     // (unclamped, 1.1478)
     [] { return std::vector<Expected>{{32, 32, {210, 210, 210}}}; }},
    {"a specular highlight by the half vector",
     [] {
         light_from_above();
         material(GL_SPECULAR, 1, 1, 1);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
         fill_facing(0, 0, 1);
     },
     // L = (0, 0.7071, 0.7071), h = unit(L + (0, 0, 1)) = (0, 0.3827, 0.9239):
     // 0.04 + 0.7071 x (0.4, 0.2, 0.1) + 0.9239^20 (= 0.2053) x 1
     // = (0.5281, 0.3867, 0.3160)
     [] { return at_centre({135, 99, 81}); }},
    {"shininess 0: the whole specular colour",
     [] {
         light_from_above();
         material(GL_SPECULAR, 0.5f, 0.25f, 0);
         fill_facing(0, 0, 1);
     },
     // 0.04 + 0.7071 x (0.4, 0.2, 0.1) + (0.5, 0.25, 0) = (0.8228, 0.4314, 0.1107)
     [] { return at_centre({210, 110, 28}); }},
    {"no highlight where the light is behind the face",
     [] {
         light_from_above();
         material(GL_SPECULAR, 1, 1, 1);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
         fill_facing(0, -0.8f, 0.6f);
     },
     // n.L = -0.1414: no diffuse and no specular light, although n.h = 0.2482 > 0.
     [] { return at_centre({10, 10, 10}); }},
    {"a light at a point",
     [] {
         const GLfloat point[4] = {0.5f, 0, 0.5f, 1};
         glLightfv(GL_LIGHT0, GL_POSITION, point);
         glEnable(GL_LIGHTING);
         glEnable(GL_LIGHT0);
         normal(0, 0, 1);
         // Corners 0.6 from the point under the light, all as far from it.
         glBegin(GL_TRIANGLES);
         glVertex3f(0.5f, 0.6f, 0);
         glVertex3f(0.5f - 0.5196152f, -0.3f, 0);
         glVertex3f(0.5f + 0.5196152f, -0.3f, 0);
         glEnd();
     },
     // n.VP = 0.5 / sqrt(0.6^2 + 0.5^2) = 0.6402: 0.04 + 0.6402 x 0.8 = 0.5521
     // (a light along (0.5, 0, 0.5) would give 0.6057)
     [] { return std::vector<Expected>{{48, 32, {141, 141, 141}}, {44, 28, {141, 141, 141}}}; }},
    {"a lit colour's alpha is the diffuse alpha",
     [] {
         glClearColor(0, 0, 0.8f, 0);
         glClear(GL_COLOR_BUFFER_BIT);
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         orange_straight_on();
         material(GL_DIFFUSE, 0.8f, 0.4f, 0.2f, 0.5f);
         fill_facing(0, 0, 1);
     },
     // 0.5 x (0.84, 0.44, 0.24) + 0.5 x (0, 0, 0.8) = (0.42, 0.22, 0.52)
     [] { return at_centre({107, 56, 133}); }},
    {"blending a colour with alpha",
     [] {
         glClearColor(0, 0, 0.8f, 0);
         glClear(GL_COLOR_BUFFER_BIT);
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         glColor4f(1, 0, 0, 0.25f);
         fill();
     },
     // 0.25 x (1, 0, 0) + 0.75 x (0, 0, 0.8) = (0.25, 0, 0.6)
     [] { return at_centre({64, 0, 153}); }},
    {"alpha without blending",
     [] {
         glColor4f(1, 0, 0, 0.25f);
         fill();
     },
     [] { return at_centre(red); }},
    {"the depth test keeps the nearer face, whichever comes first",
     [] {
         glEnable(GL_DEPTH_TEST);
         glColor3ub(255, 0, 0);
         square(-1, -1, 0, 1, -0.5f);
         glColor3ub(0, 255, 0);
         square(-1, -1, 0, 1, 0.5f);
         square(0, -1, 1, 1, 0.5f);
         glColor3ub(255, 0, 0);
         square(0, -1, 1, 1, -0.5f);
     },
     [] { return std::vector<Expected>{{16, 32, red}, {48, 32, red}}; }},
    {"without the depth test the last face drawn shows",
     [] {
         glColor3ub(255, 0, 0);
         square(-1, -1, 0, 1, -0.5f);
         glColor3ub(0, 255, 0);
         square(-1, -1, 0, 1, 0.5f);
         square(0, -1, 1, 1, 0.5f);
         glColor3ub(255, 0, 0);
         square(0, -1, 1, 1, -0.5f);
     },
     [] { return std::vector<Expected>{{16, 32, green}, {48, 32, red}}; }},
    {"clearing the depth buffer",
     [] {
         glEnable(GL_DEPTH_TEST);
         glColor3ub(255, 0, 0);
         fill(-0.5f);
         glClear(GL_DEPTH_BUFFER_BIT);
         glColor3ub(0, 255, 0);
         fill(0.5f);
     },
     [] { return at_centre(green); }},
    {"a bitmap's pixels",
     [] {
         pixel_projection();
         glColor3ub(255, 255, 0);
         glRasterPos2i(10, 20);
         glBitmap(10, 3, 0, 0, 0, 0, letter);
     },
     [] {
         std::vector<Expected> e;
         expect_letter(e, 10, 20, yellow, black);
         return e;
     }},
    {"bitmaps at a raster position between pixels, with an origin, and advanced",
     [] {
         pixel_projection();
         glColor3ub(255, 0, 255);
         glRasterPos3f(30.7f, 40.2f, 0);
         glBitmap(10, 3, 2, 3, 12.6f, 0, letter);
         glBitmap(10, 3, 2, 3, 0, 0, letter);
     },
     // floor(30.7 - 2) = 28, floor(40.2 - 3) = 37; then floor(43.3 - 2) = 41
     [] {
         std::vector<Expected> e;
         expect_letter(e, 28, 37, magenta, black);
         expect_letter(e, 41, 37, magenta, black);
         return e;
     }},
    {"a bitmap is hidden behind a nearer face and shows before a farther one",
     [] {
         pixel_projection();
         glEnable(GL_DEPTH_TEST);
         glColor3ub(0, 0, 255);
         square(0, 0, size, size, 0);
         glColor3ub(255, 255, 0);
         // Under gluOrtho2D a depth of z is -z in normalised coordinates.
         glRasterPos3f(10, 20, 0.5f);
         glBitmap(10, 3, 0, 0, 0, 0, letter);
         glRasterPos3f(10, 40, -0.5f);
         glBitmap(10, 3, 0, 0, 0, 0, letter);
     },
     [] {
         std::vector<Expected> e;
         expect_letter(e, 10, 20, yellow, blue);
         expect_letter(e, 10, 40, blue, blue);
         return e;
     }},
    {"a list's vertices take the caller's colour, or their own",
     [] {
         const GLuint bare = glGenLists(2), coloured = bare + 1;
         glNewList(bare, GL_COMPILE);
         square(-0.25f, -0.25f, 0.25f, 0.25f);
         glEndList();
         glNewList(coloured, GL_COMPILE);
         glColor3ub(0, 0, 255);
         square(-0.25f, -0.25f, 0.25f, 0.25f);
         glEndList();
         glColor3ub(0, 255, 0);
         glTranslatef(-0.5f, 0, 0);
         glCallList(bare);
         glColor3ub(255, 0, 255);
         glTranslatef(1, 0, 0);
         glCallList(bare);
         glLoadIdentity();
         glTranslatef(0, 0.5f, 0);
         glCallList(coloured);
         // The list left blue current.
         glTranslatef(0, -1, 0);
         square(-0.25f, -0.25f, 0.25f, 0.25f);
     },
     [] {
         return std::vector<Expected>{{16, 32, green}, {48, 32, magenta}, {32, 48, blue}, {32, 16, blue},
                                      {32, 32, black}};
     }},
    {"a lit list's vertices take the caller's normal",
     [] {
         orange_straight_on();
         const GLuint list = glGenLists(1);
         glNewList(list, GL_COMPILE);
         square(-0.25f, -0.25f, 0.25f, 0.25f);
         glEndList();
         normal(0, 0, 1);
         glTranslatef(-0.5f, 0, 0);
         glCallList(list);
         normal(0, 0, -1);
         glTranslatef(1, 0, 0);
         glCallList(list);
     },
     [] { return std::vector<Expected>{{16, 32, {214, 112, 61}}, {48, 32, {10, 10, 10}}}; }},
    {"a quad fills its pixels",
     [] {
         pixel_projection();
         glColor3ub(0, 255, 0);
         square(8, 8, 24, 24);
     },
     [] {
         return std::vector<Expected>{{8, 8, green},  {23, 8, green},  {8, 23, green}, {23, 23, green},
                                      {16, 16, green}, {7, 8, black},  {8, 7, black},  {24, 23, black},
                                      {23, 24, black}};
     }},
    {"a point is one pixel",
     [] {
         pixel_projection();
         glColor3ub(255, 255, 0);
         glBegin(GL_POINTS);
         glVertex3f(20.5f, 30.5f, 0);
         glEnd();
     },
     [] {
         return std::vector<Expected>{
             {20, 30, yellow}, {19, 30, black}, {21, 30, black}, {20, 29, black}, {20, 31, black}};
     }},
    {"a line's pixels",
     [] {
         pixel_projection();
         glColor3ub(255, 255, 255);
         glBegin(GL_LINES);
         glVertex3f(5, 10.5f, 0);
         glVertex3f(20, 10.5f, 0);
         glEnd();
     },
     [] {
         const Rgb white = {255, 255, 255};
         return std::vector<Expected>{{5, 10, white}, {12, 10, white}, {19, 10, white}, {4, 10, black},
                                      {12, 9, black}, {12, 11, black}};
     }},
    {"the viewport",
     [] {
         glViewport(32, 0, 32, 32);
         glColor3ub(255, 0, 0);
         fill();
     },
     [] { return std::vector<Expected>{{40, 10, red}, {63, 31, red}, {10, 10, black}, {40, 40, black}}; }},
};

std::string rgb_text(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool close_to(int actual, int expected)
{
    return std::abs(actual - expected) <= tolerance;
}

// Draws the case on a fresh context over the page's one device, reads the
// canvas back and returns the first pixel that is off, or "".
std::string run_case(int device, const PixelCase& c)
{
    GlContext* context = new GlContext;
    context->device = device;
    gl_make_current(context);
    gl_set_drawable_size(context, size, size);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    c.draw();
    glFlush();
    std::vector<uint8_t> rgba(size * size * 4);
    pixels_read(0, 0, size, size, rgba.data());
    std::string fault;
    if (const GLenum error = glGetError(); error != GL_NO_ERROR)
        fault = "GL error " + std::to_string(error);
    for (const Expected& e : c.expected()) {
        if (!fault.empty())
            break;
        const uint8_t* p = &rgba[4 * (e.y * size + e.x)];
        if (!close_to(p[0], e.rgb.r) || !close_to(p[1], e.rgb.g) || !close_to(p[2], e.rgb.b))
            fault = "pixel (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ") is " +
                    rgb_text({p[0], p[1], p[2]}) + ", expected " + rgb_text(e.rgb);
    }
    gl_current = nullptr;
    delete context;
    return fault;
}

}  // namespace

int main()
{
    const int device = device_open("pixels");
    if (!device) {
        std::printf("FAILED: the canvas gives no WebGL context\n");
        pixels_finish(1);
        return 0;
    }
    int failed = 0, passed = 0;
    for (const PixelCase& c : cases) {
        const std::string fault = run_case(device, c);
        if (fault.empty()) {
            ++passed;
            std::printf("ok: %s\n", c.name);
        } else {
            ++failed;
            std::printf("FAILED: %s: %s\n", c.name, fault.c_str());
        }
    }
    std::printf("GL layer pixels: %d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    pixels_finish(failed);
    return 0;
}
