// X-file meshes: hand-written text fixtures (a cube, two frames with transforms and a
// triangle of known winding and texture coordinates), the binary and compressed forms of the
// system's Assimp test models, and broken files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gfx/mesh/XMesh.h"

// Assimp's X parser leaks the mesh it was building when a file ends early (a few hundred bytes
// per broken file, inside the library); the leak checker is told to ignore that library only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

namespace gfx {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/meshes/" + name;
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

void ExpectOutwardNormals(const MeshData& m, base::Vec3 centre) {
  for (const MeshVertex& v : m.vertices) {
    const float d = (v.x - centre.x) * v.nx + (v.y - centre.y) * v.ny + (v.z - centre.z) * v.nz;
    EXPECT_GT(d, 0.5f) << "vertex " << v.x << "," << v.y << "," << v.z;
    EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-5f);
  }
}

TEST(XMesh, LoadsTheCube) {
  std::string error;
  const MeshData m = LoadXMeshFile(Fixture("cube.x"), &error);
  ASSERT_FALSE(m.Empty()) << error;
  EXPECT_EQ(m.vertices.size(), 8u);
  EXPECT_EQ(m.FaceCount(), 12u);
  EXPECT_NEAR(m.center.x, 0, 1e-6);
  EXPECT_NEAR(m.center.y, 0, 1e-6);
  EXPECT_NEAR(m.center.z, 0, 1e-6);
  EXPECT_NEAR(m.radius, std::sqrt(3.0f), 1e-5);
  // Shared corners get the mean of their three faces: the corner direction.
  ExpectOutwardNormals(m, {0, 0, 0});
  for (const MeshVertex& v : m.vertices) EXPECT_NEAR(std::fabs(v.nx), 1 / std::sqrt(3.0f), 1e-5);
  for (uint16_t i : m.indices) EXPECT_LT(i, m.vertices.size());
}

TEST(XMesh, AppliesFrameTransformsInDirect3DSpace) {
  std::string error;
  const MeshData m = LoadXMeshFile(Fixture("two_frames.x"), &error);
  ASSERT_FALSE(m.Empty()) << error;
  EXPECT_EQ(m.vertices.size(), 11u);
  EXPECT_EQ(m.FaceCount(), 13u);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  const MeshVertex* tri[3] = {};
  for (const MeshVertex& v : m.vertices) {
    if (v.z == 0.0f && v.x <= 1.0f) {  // the triangle's corners
      tri[v.y == 1.0f ? 1 : v.x == 1.0f ? 2 : 0] = &v;
      continue;
    }
    const float p[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
  EXPECT_FLOAT_EQ(lo[0], 8);
  EXPECT_FLOAT_EQ(hi[0], 12);
  EXPECT_FLOAT_EQ(lo[1], 3);
  EXPECT_FLOAT_EQ(hi[1], 7);
  EXPECT_FLOAT_EQ(lo[2], 1);
  EXPECT_FLOAT_EQ(hi[2], 5);  // not mirrored to -5..-1
  ASSERT_TRUE(tri[0] && tri[1] && tri[2]);
  // Texture coordinates as written (v not flipped).
  EXPECT_FLOAT_EQ(tri[1]->u, 0.25f);
  EXPECT_FLOAT_EQ(tri[1]->v, 0.75f);
  EXPECT_FLOAT_EQ(tri[2]->v, 0.5f);
  // Clockwise seen from -z: the normal faces -z, towards a viewer in front.
  EXPECT_FLOAT_EQ(tri[0]->nz, -1.0f);
  // And the triangle's indices keep that winding (a rotation of 0, 1, 2).
  for (size_t f = 0; f < m.indices.size(); f += 3) {
    const MeshVertex* a = &m.vertices[m.indices[f]];
    if (a != tri[0] && a != tri[1] && a != tri[2]) continue;
    const MeshVertex* b = &m.vertices[m.indices[f + 1]];
    const int ia = a == tri[0] ? 0 : a == tri[1] ? 1 : 2, ib = b == tri[0] ? 0 : b == tri[1] ? 1 : 2;
    EXPECT_EQ((ia + 1) % 3, ib);
  }
  // The sphere: the mean of the vertices and the farthest of them.
  double cx = 0, cy = 0, cz = 0;
  for (const MeshVertex& v : m.vertices) cx += v.x, cy += v.y, cz += v.z;
  EXPECT_NEAR(m.center.x, cx / 11, 1e-4);
  EXPECT_NEAR(m.center.y, cy / 11, 1e-4);
  EXPECT_NEAR(m.center.z, cz / 11, 1e-4);
  float far = 0;
  for (const MeshVertex& v : m.vertices)
    far = std::max(far, std::hypot(v.x - m.center.x, v.y - m.center.y, v.z - m.center.z));
  EXPECT_NEAR(m.radius, far, 1e-4);
}

TEST(XMesh, VertexCacheOrderIsFirstUse) {
  const MeshData m = LoadXMeshFile(Fixture("two_frames.x"));
  ASSERT_FALSE(m.Empty());
  // After the fetch reordering, each index is at most one past the largest seen before.
  int next = 0;
  for (uint16_t i : m.indices) {
    EXPECT_LE(int(i), next);
    next = std::max(next, int(i) + 1);
  }
}

// The same cube in the three encodings of the system's test models.
TEST(XMesh, LoadsTextBinaryAndCompressedForms) {
  const std::string dir = "/usr/share/assimp/models/X/";
  if (!std::filesystem::exists(dir + "test_cube_compressed.x"))
    GTEST_SKIP() << "assimp-testmodels is not installed";
  MeshData forms[3];
  const char* files[3] = {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"};
  for (int i = 0; i < 3; ++i) {
    std::string error;
    forms[i] = LoadXMeshFile(dir + files[i], &error);
    ASSERT_FALSE(forms[i].Empty()) << files[i] << ": " << error;
    EXPECT_EQ(forms[i].vertices.size(), 24u) << files[i];
    EXPECT_EQ(forms[i].FaceCount(), 12u) << files[i];
    EXPECT_NEAR(forms[i].radius, forms[0].radius, 1e-4) << files[i];
    EXPECT_NEAR(forms[i].center.z, forms[0].center.z, 1e-4) << files[i];
    // Its root frame mirrors y and z, which turns the faces inside out (the transform is
    // applied, the winding kept): every normal points inwards, none is lost or mixed.
    for (const MeshVertex& v : forms[i].vertices) {
      const base::Vec3 c = forms[i].center;
      EXPECT_LT((v.x - c.x) * v.nx + (v.y - c.y) * v.ny + (v.z - c.z) * v.nz, -0.5f) << files[i];
    }
  }
  // The other models: binary, DeclData arrays of float bits, vertex colours, animation.
  const struct {
    const char* file;
    uint32_t faces;
  } models[] = {{"fromtruespace_bin32.x", 6656}, {"test.x", 12},
                {"kwxport_test_cubewithvcolors.x", 12}, {"anim_test.x", 840},
                {"BCN_Epileptic.X", 5126}, {"Testwuson.X", 3732}};
  for (const auto& model : models) {
    std::string error;
    const MeshData m = LoadXMeshFile(dir + model.file, &error);
    ASSERT_FALSE(m.Empty()) << model.file << ": " << error;
    EXPECT_EQ(m.FaceCount(), model.faces) << model.file;
    EXPECT_GT(m.radius, 0.0f) << model.file;
  }
}

// The fuzzer's find: one normal index of a real binary model raised past the normals (byte
// 236466 of fromtruespace_bin32.x, 0x00 -> 0x04) crashed the importer.
TEST(XMesh, RefusesARealModelWithOneNormalIndexPastTheEnd) {
  const std::string path = "/usr/share/assimp/models/X/fromtruespace_bin32.x";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 236466u);
  ASSERT_EQ(bytes[236466], 0);
  bytes[236466] = 4;
  std::string error;
  EXPECT_TRUE(LoadXMesh(bytes, &error).Empty());
  EXPECT_EQ(error, "X file: normal index 264433 out of range");
}

struct BadMesh {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* error;
};

class BrokenMesh : public ::testing::TestWithParam<BadMesh> {};

TEST_P(BrokenMesh, GivesAnEmptyMeshAndAReason) {
  const BadMesh& c = GetParam();
  std::string error;
  const MeshData m = LoadXMesh(c.bytes, &error);
  EXPECT_TRUE(m.Empty());
  EXPECT_TRUE(m.vertices.empty());
  EXPECT_THAT(error, ::testing::HasSubstr(c.error));
}

// Binary X-file tokens, written one after the other behind the header.
struct BinaryX {
  std::vector<uint8_t> b = Bytes("xof 0303bin 0032");
  BinaryX& Word(uint16_t w) {
    b.push_back(uint8_t(w)), b.push_back(uint8_t(w >> 8));
    return *this;
  }
  BinaryX& Dword(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  BinaryX& Name(const std::string& n) {
    Word(1).Dword(uint32_t(n.size())), b.insert(b.end(), n.begin(), n.end());
    return *this;
  }
  BinaryX& String(const std::string& n) {  // with its terminating ';'
    Word(2).Dword(uint32_t(n.size())), b.insert(b.end(), n.begin(), n.end());
    return Word(0x14);
  }
  BinaryX& Ints(const std::vector<uint32_t>& v) {
    Word(6).Dword(uint32_t(v.size()));
    for (uint32_t x : v) Dword(x);
    return *this;
  }
  BinaryX& Floats(uint32_t n) {  // 0, 1, 0, 1...
    Word(7).Dword(n);
    for (uint32_t i = 0; i < n; ++i) Dword(0x3F800000u * (i % 2));
    return *this;
  }
  BinaryX& Open() { return Word(0x0a); }
  BinaryX& Close() { return Word(0x0b); }
};

// A binary mesh whose vertex count the importer would take from a float list (the list's own
// length, then float bits as the face count).
std::vector<uint8_t> BinaryMeshOfFloats() {
  BinaryX x;
  x.Name("Mesh").Open().Word(7).Dword(3);
  for (int i = 0; i < 3; ++i) x.Dword(0x3F800000);  // 1.0f
  return x.Close().b;
}

// A binary triangle whose normal face points past its one normal (the importer reads normals
// through these indices unchecked).
std::vector<uint8_t> BinaryNormalPastEnd() {
  BinaryX x;
  x.Name("Mesh").Open().Ints({3}).Floats(9).Ints({1, 3, 0, 1, 2});
  x.Name("MeshNormals").Open().Ints({1}).Floats(3).Ints({1, 3, 0, 0, 5});
  return x.Close().Close().b;
}

std::vector<uint8_t> BinaryList(uint32_t count) { return BinaryX().Word(6).Dword(count).b; }

// A triangle whose skin weight names vertex 50, after an object the importer skips which holds
// a Mesh of 60 vertices: the weight must be checked against the triangle, not the skipped mesh.
std::vector<uint8_t> SkinWeightsAfterASkippedMesh() {
  std::string x = "xof 0303txt 0032\nMesh A { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n Skipped { Mesh B { 60;";
  for (int v = 0; v < 60; ++v) x += v + 1 < 60 ? " 0;0;0;," : " 0;0;0;;";
  x += " 1; 3;0,1,2;; } }\n SkinWeights { \"Bone\"; 1; 50; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }";
  return Bytes(x);
}

// A binary triangle with a vertex index far past its three vertices, whose Mesh head is named
// by a ';' token or opened by a string "{" (both read by the importer as a Mesh).
std::vector<uint8_t> BinaryTriangleWithHead(bool string_brace) {
  BinaryX x;
  x.Name("Mesh");
  if (string_brace) {
    x.String("{");
  } else {
    x.Word(0x14).Open();
  }
  return x.Ints({3}).Floats(9).Ints({1, 3, 0, 1, 999999}).Close().b;
}

// One triangle's corners repeated round a single face of the given size (the importer's
// triangulation takes time in the square of a face's corners).
std::vector<uint8_t> FaceOfCorners(int corners) {
  std::string x = "xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; " + std::to_string(corners) + ";";
  for (int i = 0; i < corners; ++i) x += std::to_string(i % 3) + (i + 1 < corners ? "," : ";;");
  return Bytes(x + " }");
}

// A binary Frame of the given name.
std::vector<uint8_t> BinaryFrameNamed(const std::string& name) {
  return BinaryX().Name("Frame").Name(name).Open().Close().b;
}

// A binary Frame holding "{ Other }", which the importer would take for the head of an unknown
// object reaching to the next '{'.
std::vector<uint8_t> BinaryFrameWithReference() {
  return BinaryX().Name("Frame").Name("F").Open().Open().Name("Other").Close().Close().b;
}

// Frames inside frames: the importer reads them recursively (a hundred thousand overflow its
// stack).
std::vector<uint8_t> DeepFrames(int depth) {
  std::string x = "xof 0303txt 0032\n";
  for (int i = 0; i < depth; ++i) x += "Frame F {\n";
  return Bytes(x + std::string(size_t(depth), '}'));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenMesh,
    ::testing::Values(
        BadMesh{"empty", {}, "X file: no data"},
        BadMesh{"not_x", Bytes("solid cube\nfacet normal 0 0 1\n"), "not an X file"},
        BadMesh{"unknown_format", Bytes("xof 0303abcd0032"), "unknown X file format 'abcd'"},
        BadMesh{"huge_text_count", Bytes("xof 0303txt 0032\nMesh M { 4000000000; 0;0;0;; }"),
                "count 4000000000 is larger than the file could hold"},
        BadMesh{"binary_list_past_end", BinaryList(1000), "list of 1000 elements is longer"},
        BadMesh{"binary_count_from_a_float_list", BinaryMeshOfFloats(),
                "count 3 is larger than the file could hold"},
        BadMesh{"binary_normal_index_past_end", BinaryNormalPastEnd(), "normal index 5 out of range"},
        BadMesh{"text_normal_index_past_end",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                      " MeshNormals { 1; 0;0;1;; 1; 3;0,0,9;; } }"),
                "normal index 9 out of range"},
        BadMesh{"text_normal_face_short",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                      " MeshNormals { 1; 0;0;1;; 1; 2;0,0;; } }"),
                "normal face 0 has fewer corners than its face"},
        BadMesh{"text_two_material_lists",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                      " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; } }\n"
                      " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; } } }"),
                "a mesh with two material lists"},
        BadMesh{"text_skin_weight_past_end",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                      " SkinWeights { \"Bone\"; 1; 7; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }"),
                "skin weight vertex out of range"},
        // The fuzzer's finds and their kin: each would have reached the importer, which
        // allocates for a wrapped negative count, overflows its stack or aborts.
        BadMesh{"count_behind_a_stray_quote", Bytes("xof 0303txt 0032\"\nMesh{-3;"),
                "unusual string at byte 16"},
        BadMesh{"count_behind_a_quote_in_a_name", Bytes("xof 0303txt 0032\nMesh a\" { -5; \"\n"),
                "unusual string"},
        BadMesh{"string_holding_a_brace",
                Bytes("xof 0303txt 0032\nMaterial M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;;\n"
                      " TextureFilename { \"a{b.png\"; } }"),
                "unusual string"},
        BadMesh{"count_behind_a_hash_inside_a_name", Bytes("xof 0303txt 0032\nMesh a#{ 4000000000;\n"),
                "count 4000000000 is larger"},
        BadMesh{"count_behind_slashes_inside_a_name", Bytes("xof 0303txt 0032\nMesh a//{ 4000000000;\n"),
                "count 4000000000 is larger"},
        BadMesh{"comment_mark_inside_a_number",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0#{\n;; 1; 3;0,1,2;; }"),
                "comment mark inside the number"},
        BadMesh{"index_past_end_behind_a_comment",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; // faces\n"
                      " 3;0,1,900000;; }"),
                "vertex index 900000 out of range"},
        BadMesh{"semicolon_as_a_mesh_name",
                Bytes("xof 0303txt 0032\nMesh ; { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,900000;; }"),
                "unexpected '{' at byte 24"},
        BadMesh{"brace_as_a_mesh_name", Bytes("xof 0303txt 0032\nMesh } { 3; 0;0;0;; }"),
                "unexpected 'Mesh' before '}'"},
        BadMesh{"three_word_head", Bytes("xof 0303txt 0032\nMesh a b { 3; }"),
                "data object head of more than two words"},
        BadMesh{"reference_outside_a_material_list",
                Bytes("xof 0303txt 0032\nFrame F { { Other } }"), "unexpected '{'"},
        BadMesh{"brace_inside_a_reference",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                      " MeshMaterialList { 1; 1; 0;; { Mat { } } } }"),
                "a brace inside a reference"},
        BadMesh{"skin_weights_checked_against_a_skipped_mesh", SkinWeightsAfterASkippedMesh(),
                "skin weight vertex out of range"},
        BadMesh{"material_list_without_materials",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                      " MeshMaterialList { 0; 1; 0;; } }"),
                "a material list without materials"},
        BadMesh{"frames_nested_past_the_limit", DeepFrames(129), "data objects nested deeper than 128"},
        BadMesh{"binary_semicolon_as_a_mesh_name", BinaryTriangleWithHead(false),
                "vertex index 999999 out of range"},
        BadMesh{"binary_string_read_as_a_brace", BinaryTriangleWithHead(true),
                "binary name '{' reads as a brace"},
        BadMesh{"face_of_too_many_corners", FaceOfCorners(1025), "face 0 has more than 1024 corners"},
        BadMesh{"frame_name_past_the_importers_string",
                Bytes("xof 0303txt 0032\nFrame " + std::string(1024, 'A') + " { }"),
                "a name of more than 1023 bytes at byte 23"},
        BadMesh{"binary_name_past_the_importers_string", BinaryFrameNamed(std::string(1024, 'A')),
                "a name of more than 1023 bytes at byte 27"},
        BadMesh{"empty_reference_then_normals_outside_their_mesh",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                      " MeshMaterialList { 1; 1; 0;; { } } }\n MeshNormals { 1; 0;0;1;; 1; 3;0,0,9;; } }"),
                "a reference without one name"},
        BadMesh{"binary_reference_inside_a_frame", BinaryFrameWithReference(),
                "unexpected '{' at byte 36"},
        BadMesh{"face_without_corners",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 0;; }"),
                "face 1 has no corners"},
        BadMesh{"negative_text_count", Bytes("xof 0303txt 0032\nMesh M { -1; 0;0;0;; 1; 3;0,0,0;; }"),
                "X file: "},
        BadMesh{"no_triangles", Bytes("xof 0303txt 0032\nFrame F { }\n"), "X file: "},
        BadMesh{"truncated_mesh", Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;"), "X file: "},
        BadMesh{"face_index_out_of_range",
                Bytes("xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,7;; }"),
                "X file: "}),
    [](const auto& info) { return std::string(info.param.name); });

// A vertex shared by more triangles than the cache optimiser takes in reasonable time: the
// FIFO ordering keeps every triangle of the fan, each with the hub as a corner.
TEST(XMesh, AFanOfMoreThan1024TrianglesOnOneVertexLoadsWhole) {
  const int fan = 1100;
  std::string x = "xof 0303txt 0032\nMesh Fan {\n " + std::to_string(fan + 2) + "; 0.0;0.0;0.0;,\n";
  for (int i = 0; i <= fan; ++i)
    x += " " + std::to_string(std::cos(i * 0.005)) + ";" + std::to_string(std::sin(i * 0.005)) +
         ";0.0;" + (i < fan ? "," : ";") + "\n";
  x += " " + std::to_string(fan) + ";\n";
  for (int i = 1; i <= fan; ++i)
    x += " 3;0," + std::to_string(i) + "," + std::to_string(i + 1) + ";" + (i < fan ? "," : ";") + "\n";
  std::string error;
  const MeshData m = LoadXMesh(Bytes(x + "}\n"), &error);
  ASSERT_FALSE(m.Empty()) << error;
  EXPECT_EQ(m.FaceCount(), uint32_t(fan));
  EXPECT_EQ(m.vertices.size(), size_t(fan + 2));
  for (uint32_t f = 0; f < m.FaceCount(); ++f) {
    int hubs = 0;
    for (int k = 0; k < 3; ++k) {
      const uint16_t i = m.indices[3 * f + k];
      ASSERT_LT(i, m.vertices.size());
      hubs += m.vertices[i].x == 0.0f && m.vertices[i].y == 0.0f;
    }
    EXPECT_EQ(hubs, 1) << "face " << f;
  }
}

TEST(XMesh, RefusesMeshesThatNeedThirtyTwoBitIndices) {
  // 70000 separate triangles: 210000 distinct corners after the merge.
  std::string x = "xof 0303txt 0032\nMesh Big {\n 210000;\n";
  for (int i = 0; i < 210000; ++i)
    x += std::to_string(i) + ".0;" + std::to_string(i % 7) + ".0;" + std::to_string(i % 3) +
         ".5;" + (i + 1 < 210000 ? "," : ";") + "\n";
  x += " 70000;\n";
  for (int f = 0; f < 70000; ++f)
    x += "3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," +
         std::to_string(3 * f + 2) + ";" + (f + 1 < 70000 ? "," : ";") + "\n";
  x += "}\n";
  std::string error;
  EXPECT_TRUE(LoadXMesh(Bytes(x), &error).Empty());
  EXPECT_EQ(error, "X file: 210000 vertices need 32-bit indices");
}

TEST(XMesh, MissingFileIsAnEmptyMesh) {
  std::string error;
  EXPECT_TRUE(LoadXMeshFile("/nonexistent/mesh.x", &error).Empty());
  EXPECT_EQ(error, "X file: cannot open /nonexistent/mesh.x");
}

}  // namespace
}  // namespace gfx
