#include "scene/paths/ZQK_PathCursor.h"

#include "scene/paths/SplinePath.h"

using base::Vec3;

VQ_SafePtr<ZQK_PathCursor> ZQK_PathCursor::Create(const SplinePath& path) {
  return Create(path.Samples());
}

VQ_SafePtr<ZQK_PathCursor> ZQK_PathCursor::Create(const std::vector<ZQK_PathSample>& samples) {
  return VQ_SafePtr<ZQK_PathCursor>(new ZQK_PathCursor(&samples));
}

int ZQK_PathCursor::SegmentsAhead(float distance) const {
  const auto& s = *samples_;
  const int n = static_cast<int>(s.size());
  if (n < 2 || distance == 0.0f) return 0;
  int i = index_;
  if (index_ >= 0 && index_ < n - 1) {
    float e = distance_ + distance;
    while (e > s[i].segmentLength) {
      e -= s[i].segmentLength;
      ++i;
      if (i >= n - 1) break;
    }
  }
  return i - index_ + 1;
}

bool ZQK_PathCursor::Step(float& distance, Vec3& position, Vec3& direction) {
  const auto& s = *samples_;
  const int n = static_cast<int>(s.size());
  if (n < 2) {
    distance = 0;
    return false;
  }
  const float sum = distance_ + distance;
  distance_ = 0;
  if (index_ < 0) index_ = 0;
  if (index_ < n - 1) {
    const ZQK_PathSample& a = s[index_];
    const ZQK_PathSample& b = s[index_ + 1];
    if (sum > a.segmentLength) {
      position = b.position;
      direction = b.direction;
      distance = sum - a.segmentLength;
      ++index_;
      return true;
    }
    if (a.segmentLength > 0.0f) {
      direction = (b.position - a.position) * (1.0f / a.segmentLength);
      position = a.position + direction * sum;
    } else {  // a zero-length segment holds only its start point
      direction = a.direction;
      position = a.position;
    }
    distance = 0;
    return false;
  }
  position = s[n - 1].position;
  direction = s[n - 1].direction;
  distance = 0;
  return false;
}

bool ZQK_PathCursor::MoveBy(float distance, Vec3& position, Vec3& direction) {
  const auto& s = *samples_;
  const int n = static_cast<int>(s.size());
  if (n < 2) return false;
  if (index_ < 0) index_ = 0;
  while (index_ < n - 1) {
    const ZQK_PathSample& a = s[index_];
    if (distance < a.segmentLength) {
      const Vec3 d = s[index_ + 1].position - a.position;
      direction = a.segmentLength > 0.0f ? d * (1.0f / a.segmentLength) : a.direction;
      position = a.position + direction * distance;
      distance_ = distance;
      return true;
    }
    distance -= a.segmentLength;
    ++index_;
  }
  position = s[n - 1].position;
  direction = s[n - 1].direction;
  return false;
}

bool ZQK_PathCursor::Advance(float distance, float side, Vec3& position, Vec3& segment) {
  const auto& s = *samples_;
  const int n = static_cast<int>(s.size());
  if (n < 2) return false;
  if (index_ < 0) index_ = 0;
  while (index_ < n - 1) {
    const float f = distance_ + distance;
    distance_ = f;
    const ZQK_PathSample& a = s[index_];
    if (f <= a.segmentLength) {
      const Vec3 pa = SidePoint(a, side);
      const Vec3 pb = SidePoint(s[index_ + 1], side);
      const float along = a.segmentLength > 0.0f ? f / a.segmentLength : 0.0f;
      position = pa + (pb - pa) * along;
      position.z = 0;
      segment = pb - pa;
      segment.z = 0;
      return true;
    }
    ++index_;
    distance_ = f - a.segmentLength;
    distance = 0;
  }
  ToEnd(side, position, segment);
  return false;
}

void ZQK_PathCursor::ToEnd(float side, Vec3& position, Vec3& segment) {
  const auto& s = *samples_;
  const int n = static_cast<int>(s.size());
  index_ = n - 2;
  const ZQK_PathSample& a = s[index_];
  distance_ = a.segmentLength;
  const Vec3 pa = SidePoint(a, side);
  const Vec3 pb = SidePoint(s[index_ + 1], side);
  position = pa + (pb - pa) * 1.0f;
  position.z = 0;
  segment = pb - pa;
  segment.z = 0;
}

bool ZQK_PathCursor::Seek(float distance, float side, Vec3& position, Vec3& segment) {
  const auto& s = *samples_;
  const int n = static_cast<int>(s.size());
  if (n < 2 || distance < 0.0f) return false;
  const float total = s[n - 2].reach;
  if (distance > total) {
    ToEnd(side, position, segment);
    return false;
  }
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (distance > s[mid].reach)
      lo = mid;
    else if (distance < s[mid].reach - s[mid].segmentLength)
      hi = mid;
    else
      break;
  }
  index_ = lo;
  distance_ = 0;
  return Advance(distance - (s[lo].reach - s[lo].segmentLength), side, position, segment);
}
