// X-file meshes through Assimp, then our own collapse, normals, cache order and bounds.
#include "gfx/mesh/XMesh.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

namespace gfx {
namespace {

// Above this many triangles on one vertex, triangles are ordered by the FIFO variant.
constexpr uint32_t kMostSharedForCacheOrder = 1024;

MeshData Fail(std::string* error, const std::string& why) {
  if (error) *error = "X file: " + why;
  return {};
}

// Normals as the sum of the normals of every face that touches a position, each weighted by
// the face's angle at that corner (so a split quad counts as much as a whole one); vertices at
// the same position share one normal. Left-handed, clockwise front faces.
void ComputeNormals(std::vector<MeshVertex>& v, const std::vector<uint32_t>& idx) {
  std::map<std::tuple<float, float, float>, uint32_t> ids;
  std::vector<uint32_t> point(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    point[i] = ids.emplace(std::make_tuple(v[i].x, v[i].y, v[i].z), uint32_t(ids.size()))
                   .first->second;
  std::vector<base::Vec3> sum(ids.size());
  auto sub = [](const MeshVertex& a, const MeshVertex& b) {
    return base::Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
  };
  auto unit = [](base::Vec3 a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? base::Vec3{a.x / l, a.y / l, a.z / l} : base::Vec3{};
  };
  for (size_t f = 0; f + 2 < idx.size(); f += 3) {
    const MeshVertex* c[3] = {&v[idx[f]], &v[idx[f + 1]], &v[idx[f + 2]]};
    const base::Vec3 e1 = sub(*c[1], *c[0]), e2 = sub(*c[2], *c[0]);
    const base::Vec3 n = unit({e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                               e1.x * e2.y - e1.y * e2.x});
    for (int k = 0; k < 3; ++k) {
      const base::Vec3 a = unit(sub(*c[(k + 1) % 3], *c[k]));
      const base::Vec3 b = unit(sub(*c[(k + 2) % 3], *c[k]));
      const float angle = std::acos(std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f));
      base::Vec3& s = sum[point[idx[f + k]]];
      s.x += n.x * angle, s.y += n.y * angle, s.z += n.z * angle;
    }
  }
  for (size_t i = 0; i < v.size(); ++i) {
    const base::Vec3 n = unit(sum[point[i]]);
    v[i].nx = n.x, v[i].ny = n.y, v[i].nz = n.z;
  }
}

}  // namespace

MeshData LoadXMesh(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.empty()) return Fail(error, "no data");
  std::vector<uint8_t> prepared;
  const std::string why = PrepareXFile(bytes, &prepared);
  if (!why.empty()) return Fail(error, why);

  Assimp::Importer importer;
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  // The importer turns the file's left-handed space into a right-handed one; converting back
  // keeps positions, winding and texture coordinates as the file has them.
  const unsigned flags = aiProcess_Triangulate | aiProcess_PreTransformVertices |
                         aiProcess_ConvertToLeftHanded | aiProcess_SortByPType |
                         aiProcess_JoinIdenticalVertices;
  const aiScene* scene = importer.ReadFileFromMemory(prepared.data(), prepared.size(), flags, "x");
  if (scene == nullptr) return Fail(error, importer.GetErrorString());

  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    if (mesh == nullptr || mesh->mVertices == nullptr) continue;
    const uint32_t base = uint32_t(vertices.size());
    if (uint64_t(base) + mesh->mNumVertices > 0xFFFFFFFFull) return Fail(error, "too many vertices");
    const aiVector3D* uv = mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0] : nullptr;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
      MeshVertex v{};
      v.x = mesh->mVertices[i].x, v.y = mesh->mVertices[i].y, v.z = mesh->mVertices[i].z;
      if (uv) v.u = uv[i].x, v.v = uv[i].y;
      vertices.push_back(v);
    }
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices != 3) continue;
      bool valid = true;
      for (int k = 0; k < 3; ++k) valid = valid && face.mIndices[k] < mesh->mNumVertices;
      if (!valid) return Fail(error, "face index out of range");
      for (int k = 0; k < 3; ++k) indices.push_back(base + face.mIndices[k]);
    }
  }
  if (indices.empty()) return Fail(error, "no triangles");

  // How many triangles share each vertex, and how many vertices are used at all: a mesh that
  // needs more than 16-bit indices is refused before any more work is spent on it.
  std::vector<uint32_t> sharing(vertices.size());
  uint32_t most_shared = 0;
  size_t referenced = 0;
  for (uint32_t i : indices) {
    if (sharing[i]++ == 0) ++referenced;
    most_shared = std::max(most_shared, sharing[i]);
  }
  if (referenced > 65535)
    return Fail(error, std::to_string(referenced) + " vertices need 32-bit indices");

  ComputeNormals(vertices, indices);
  // The cache optimiser rescores every triangle of a vertex each time that vertex moves in its
  // cache, so its time grows with triangles times the most triangles on one vertex (one
  // polygon repeated 300 times took minutes). Meshes with such a hub take the linear FIFO
  // ordering instead.
  std::vector<uint32_t> ordered_indices(indices.size());
  if (most_shared > kMostSharedForCacheOrder)
    meshopt_optimizeVertexCacheFifo(ordered_indices.data(), indices.data(), indices.size(),
                                    vertices.size(), 16);
  else
    meshopt_optimizeVertexCache(ordered_indices.data(), indices.data(), indices.size(), vertices.size());
  indices = std::move(ordered_indices);
  // Reorders vertices in first-use order and drops unused ones.
  std::vector<MeshVertex> ordered(vertices.size());
  const size_t used = meshopt_optimizeVertexFetch(ordered.data(), indices.data(), indices.size(),
                                                  vertices.data(), vertices.size(),
                                                  sizeof(MeshVertex));
  ordered.resize(used);

  MeshData out;
  out.vertices = std::move(ordered);
  out.indices.assign(indices.begin(), indices.end());
  double cx = 0, cy = 0, cz = 0;
  for (const MeshVertex& v : out.vertices) cx += v.x, cy += v.y, cz += v.z;
  const double n = double(out.vertices.size());
  out.center = {float(cx / n), float(cy / n), float(cz / n)};
  float r2 = 0;
  for (const MeshVertex& v : out.vertices) {
    const float dx = v.x - out.center.x, dy = v.y - out.center.y, dz = v.z - out.center.z;
    r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
  }
  out.radius = std::sqrt(r2);
  return out;
}

MeshData LoadXMeshFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  return LoadXMesh(bytes, error);
}

}  // namespace gfx
