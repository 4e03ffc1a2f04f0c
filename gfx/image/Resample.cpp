#include "gfx/image/Resample.h"

#include <algorithm>
#include <cmath>

namespace gfx {
namespace {

constexpr int kWeightBits = 14;   // weights sum to 1 << kWeightBits
constexpr int kCarryBits = 7;     // extra precision kept between the two passes

// For one output pixel: the first source pixel it reads and the weight of each one from there.
struct Taps {
  uint32_t first = 0;
  std::vector<int32_t> weights;
};

std::vector<Taps> TriangleTaps(uint32_t in, uint32_t out) {
  std::vector<Taps> taps(out);
  const double scale = double(out) / double(in);
  const double radius = scale >= 1.0 ? 1.0 : 1.0 / scale;  // in source pixels
  std::vector<double> w;
  for (uint32_t o = 0; o < out; ++o) {
    const double center = (o + 0.5) / scale;  // in source pixel units
    const int64_t lo = int64_t(std::floor(center - radius - 0.5));
    const int64_t hi = int64_t(std::ceil(center + radius - 0.5));
    // Pixels outside the picture repeat its edge pixel.
    const int64_t first = std::max<int64_t>(lo, 0);
    const int64_t last = std::min<int64_t>(hi, int64_t(in) - 1);
    w.assign(size_t(last - first + 1), 0.0);
    double total = 0;
    for (int64_t i = lo; i <= hi; ++i) {
      const double d = std::fabs((double(i) + 0.5 - center) / radius);
      if (d >= 1.0) continue;
      const double k = 1.0 - d;
      w[size_t(std::clamp(i, first, last) - first)] += k;
      total += k;
    }
    Taps& t = taps[o];
    t.first = uint32_t(first);
    t.weights.resize(w.size());
    if (total <= 0) total = 1;  // never with a radius of 1 or more: a centre is always near
    // Each weight is the step of the rounded running sum: never negative, and together
    // exactly 1 << kWeightBits however many taps a strong reduction has.
    double running = 0;
    int32_t before = 0;
    for (size_t i = 0; i < w.size(); ++i) {
      running += w[i] / total;
      const int32_t upto = int32_t(std::lround(running * (1 << kWeightBits)));
      t.weights[i] = upto - before;
      before = upto;
    }
    t.weights.back() += (1 << kWeightBits) - before;  // what the last rounding left over
    // Drop zero weights at both ends.
    size_t begin = 0, end = t.weights.size();
    while (begin + 1 < end && t.weights[begin] == 0) ++begin;
    while (end > begin + 1 && t.weights[end - 1] == 0) --end;
    t.first += uint32_t(begin);
    t.weights.erase(t.weights.begin() + long(end), t.weights.end());
    t.weights.erase(t.weights.begin(), t.weights.begin() + long(begin));
  }
  return taps;
}

}  // namespace

std::vector<uint8_t> ResampleTriangle(const std::vector<uint8_t>& src, uint32_t width,
                                      uint32_t height, uint32_t out_width, uint32_t out_height) {
  if (width == 0 || height == 0 || out_width == 0 || out_height == 0 ||
      src.size() < size_t(width) * height * 4)
    return {};
  const std::vector<Taps> columns = TriangleTaps(width, out_width);
  const std::vector<Taps> rows = TriangleTaps(height, out_height);

  // Source rows filtered horizontally, kCarryBits of extra precision, made when a row of the
  // output first needs them and kept in a ring as long as the following rows may.
  size_t ring_rows = 1;
  for (const Taps& t : rows) ring_rows = std::max(ring_rows, t.weights.size());
  const size_t row_values = size_t(out_width) * 4;
  std::vector<uint16_t> ring(ring_rows * row_values);
  std::vector<int64_t> held(ring_rows, -1);  // the source row each slot holds
  constexpr int kRound1 = 1 << (kWeightBits - kCarryBits - 1);
  auto filtered_row = [&](uint32_t y) -> const uint16_t* {
    const size_t slot = y % ring_rows;
    uint16_t* o = &ring[slot * row_values];
    if (held[slot] == int64_t(y)) return o;
    held[slot] = y;
    const uint8_t* in = &src[size_t(y) * width * 4];
    for (uint32_t x = 0; x < out_width; ++x, o += 4) {
      const Taps& t = columns[x];
      const uint8_t* p = in + size_t(t.first) * 4;
      int32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
      for (const int32_t w : t.weights) {
        c0 += w * p[0];
        c1 += w * p[1];
        c2 += w * p[2];
        c3 += w * p[3];
        p += 4;
      }
      o[0] = uint16_t((c0 + kRound1) >> (kWeightBits - kCarryBits));
      o[1] = uint16_t((c1 + kRound1) >> (kWeightBits - kCarryBits));
      o[2] = uint16_t((c2 + kRound1) >> (kWeightBits - kCarryBits));
      o[3] = uint16_t((c3 + kRound1) >> (kWeightBits - kCarryBits));
    }
    return &ring[slot * row_values];
  };

  // Vertical pass, a whole output row at a time.
  std::vector<uint8_t> out(size_t(out_width) * out_height * 4);
  std::vector<int32_t> acc(row_values);
  constexpr int kShift = kWeightBits + kCarryBits;
  constexpr int32_t kRound2 = 1 << (kShift - 1);
  for (uint32_t y = 0; y < out_height; ++y) {
    const Taps& t = rows[y];
    std::fill(acc.begin(), acc.end(), kRound2);
    for (size_t k = 0; k < t.weights.size(); ++k) {
      const int32_t w = t.weights[k];
      const uint16_t* in = filtered_row(t.first + uint32_t(k));
      for (size_t i = 0; i < row_values; ++i) acc[i] += w * in[i];
    }
    uint8_t* o = &out[size_t(y) * row_values];
    for (size_t i = 0; i < row_values; ++i)
      o[i] = uint8_t(std::clamp(acc[i] >> kShift, 0, 255));
  }
  return out;
}

}  // namespace gfx
