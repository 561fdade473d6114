// Meshes of the sample-model generator: positions, texture coordinates,
// groups of polygonal faces with one material each, and the OBJ/MTL writer.
#pragma once

#include <string>
#include <vector>

// The generator's own pi: M_PI is no part of standard C++ (MinGW leaves it out).
constexpr double pi = 3.14159265358979323846;

struct Vec3 {
    double x, y, z;
};
struct Vec2 {
    double u, v;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
Vec3 operator*(double s, Vec3 a);
double dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
double length(Vec3 a);
Vec3 normalized(Vec3 a);  // a itself when its length is 0
Vec3 lerp(Vec3 a, Vec3 b, double t);
Vec3 rotate_about(Vec3 p, Vec3 axis, double degrees);  // about an axis through the origin

// One corner of a face: vertex and texture coordinate numbers from 1 (0: none).
struct Corner {
    int v, t;
};
// A face; `normals` writes the vertex normal of each corner (v//n or v/t/n).
struct Face {
    std::vector<Corner> corners;
    bool normals;
};
struct Group {
    std::string name;      // one word
    std::string material;  // one word, defined in the mesh's materials
    std::vector<Face> faces;
};
struct Material {
    std::string name;
    Vec3 ambient, diffuse, specular;
    double exponent;  // MTL scale, 0..1000
};
struct Mesh {
    std::string title;               // first comment line of both files
    std::vector<std::string> notes;  // further comment lines of the OBJ file
    std::vector<Vec3> positions;     // vertex k at positions[k - 1]
    std::vector<Vec2> texcoords;     // texture coordinate k at texcoords[k - 1]
    std::vector<Group> groups;
    std::vector<Material> materials;
};

int add_vertex(Mesh& mesh, Vec3 p);                                                    // returns its number
int add_texcoord(Mesh& mesh, Vec2 t);                                                  // returns its number
Group& group_named(Mesh& mesh, const std::string& name, const std::string& material);  // found or appended
void add_material(Mesh& mesh, const std::string& name, Vec3 diffuse, double ambient_share, double specular,
                  double exponent);

// Moves every position by p -> m * p + offset (m row-major 3x3).
void transform_mesh(Mesh& mesh, const double m[9], Vec3 offset);
void rotate_mesh(Mesh& mesh, Vec3 axis, double degrees);
void centre_mesh(Mesh& mesh);          // bounding box centred on the origin
int triangle_count(const Mesh& mesh);  // after fan triangulation

// Rounds positions to the written precision, checks the mesh (every vertex
// used, no degenerate triangle, no line too long, known materials) and
// writes DIR/BASE.obj and DIR/MTLNAME. Prints the problem and returns false
// when a check fails.
bool write_mesh(const Mesh& mesh, const std::string& dir, const std::string& base, const std::string& mtl_name);

// Moves the faces of group `from` for which keep(centre, normal) is true
// into group `to` (created with `material` if missing).
void split_group(Mesh& mesh, const std::string& from, const std::string& to, const std::string& material,
                 bool (*keep)(Vec3 centre, Vec3 normal));

// Turns and scales the vertices from number `first` on about `pivot`:
// p -> pivot + rotate(p - pivot) * scale.
void turn_vertices(Mesh& mesh, int first, Vec3 pivot, Vec3 axis, double degrees, double scale);
