// The falling leaves' mesh and picture. Only exactly rounded operations (+, -, *, /, sqrt)
// decide a pixel or a coordinate, so the files are the same on every machine.
#include "tools/assetgen/LeafAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace assetgen {
namespace {

// Half the leaf's width at height y (-1..1): round in the middle, pointed at both ends.
double HalfWidth(double y) {
  const double s = 1.0 - y * y;
  return s <= 0.0 ? 0.0 : 0.46 * s * (0.6 + 0.4 * std::sqrt(s));
}

constexpr double kRimMargin = 0.04;  // the mesh outline lies this far outside the painted leaf
constexpr int kSide = 7;             // outline points on each side between the tips

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

}  // namespace

std::string LeafMesh() {
  // Centre, tip, the right side downwards, the stem end, the left side upwards.
  std::vector<std::pair<double, double>> points{{0.0, 0.0}, {0.0, 1.0}};
  for (int i = 1; i <= kSide; ++i) {
    const double y = 1.0 - 2.0 * i / (kSide + 1);
    points.push_back({HalfWidth(y) + kRimMargin, y});
  }
  points.push_back({0.0, -1.0});
  for (int i = kSide; i >= 1; --i) {
    const double y = 1.0 - 2.0 * i / (kSide + 1);
    points.push_back({-(HalfWidth(y) + kRimMargin), y});
  }
  const int ring = static_cast<int>(points.size()) - 1;

  std::string x = "xof 0303txt 0032\n// A flat leaf made by assetgen (leaf-mesh): tip at +y, a fan about the centre.\n\n";
  x += "Mesh Leaf {\n " + std::to_string(points.size()) + ";\n";
  for (size_t i = 0; i < points.size(); ++i)
    x += " " + Number(points[i].first) + ";" + Number(points[i].second) + ";0.000000;" +
         (i + 1 < points.size() ? ",\n" : ";\n");
  x += " " + std::to_string(ring) + ";\n";
  for (int i = 0; i < ring; ++i) {
    const int a = 1 + i, b = 1 + (i + 1) % ring;
    x += " 3;0," + std::to_string(a) + "," + std::to_string(b) + ";" + (i + 1 < ring ? ",\n" : ";\n");
  }
  x += " MeshTextureCoords {\n  " + std::to_string(points.size()) + ";\n";
  for (size_t i = 0; i < points.size(); ++i)
    x += "  " + Number((points[i].first + 1.0) / 2.0) + ";" + Number((1.0 - points[i].second) / 2.0) +
         ";" + (i + 1 < points.size() ? ",\n" : ";\n");
  x += " }\n}\n";
  return x;
}

QImage LeafPicture() {
  constexpr int kSize = 64;
  constexpr double kHalf = kSize / 2.0;
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  for (int py = 0; py < kSize; ++py) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(py));
    for (int px = 0; px < kSize; ++px) {
      const double x = (px + 0.5) / kHalf - 1.0, y = 1.0 - (py + 0.5) / kHalf;
      const double ax = std::fabs(x), hw = HalfWidth(y);
      // Coverage from the distance to the rim across, in pixels.
      const double a = std::clamp((hw - ax) * kHalf + 0.5, 0.0, 1.0);
      // Yellow along the midrib, orange, red at the rim.
      const double t = hw > 0.0 ? std::clamp(ax / hw, 0.0, 1.0) : 1.0;
      double r = 236.0 - 50.0 * t * t, g = 172.0 - 120.0 * t, b = 40.0 - 18.0 * t;
      // The midrib and four pairs of side veins, slanting towards the tip.
      double vein = std::max(0.0, 1.0 - ax / 0.03);
      for (double y0 : {-0.55, -0.25, 0.05, 0.35}) {
        const double d = std::fabs(y - y0 - 0.7 * ax) / std::sqrt(1.49);
        if (ax < hw * 0.85) vein = std::max(vein, 1.0 - d / 0.022);
      }
      vein = std::clamp(vein, 0.0, 1.0) * 0.45;
      r *= 1.0 - vein;
      g *= 1.0 - vein;
      b *= 1.0 - vein;
      row[px] = qRgba(static_cast<int>(r + 0.5), static_cast<int>(g + 0.5),
                      static_cast<int>(b + 0.5), static_cast<int>(a * 255.0 + 0.5));
    }
  }
  return image;
}

}  // namespace assetgen
