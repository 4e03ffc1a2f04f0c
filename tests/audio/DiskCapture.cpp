// Disk-driver capture helpers.
#include "tests/audio/DiskCapture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <thread>

namespace capture {

// Call this before opening the device, since SDL reads both variables while it opens. The file
// stays on disk until the caller removes it.
std::string UseDiskDriver() {
  char pattern[] = "/tmp/glimvane-mix-XXXXXX";
  const int fd = mkstemp(pattern);
  // Only the unique name is needed, because the driver opens the path itself.
  if (fd >= 0) close(fd);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", pattern, 1);
  return pattern;
}

std::vector<int16_t> ReadStereo(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw{std::istreambuf_iterator<char>(in), {}};
  // An odd trailing byte is dropped; a file that cannot be read gives no samples.
  std::vector<int16_t> out(raw.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    // Samples are little-endian: bytes 0x34 0x12 give 0x1234. Without the unsigned casts, a low
    // byte of 0x80 or more could sign-extend and overwrite the high byte.
    out[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                  (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
  }
  return out;
}

std::vector<Segment> FindSegments(const std::vector<int16_t>& stereo, int rate, int threshold,
                                  size_t bridgeFrames) {
  std::vector<Segment> out;
  const size_t frames = stereo.size() / 2;
  size_t i = 0;
  auto loud = [&](size_t f) {
    return std::abs(stereo[2 * f]) > threshold || std::abs(stereo[2 * f + 1]) > threshold;
  };
  while (i < frames) {
    if (!loud(i)) {
      ++i;
      continue;
    }
    Segment s;
    s.start = i;
    size_t last = i;
    // With 200 bridge frames, a loud frame 200 after the last one still joins the run; at 201 the
    // loop has ended and the run splits.
    for (size_t j = i; j < frames && j - last <= bridgeFrames; ++j) {
      if (loud(j)) last = j;
    }
    // Ends just after the last loud frame, so the quiet tail that closed the run is not counted in
    // its length.
    s.end = last + 1;
    for (size_t f = s.start; f < s.end; ++f) {
      s.peakLeft = std::max(s.peakLeft, std::abs(int{stereo[2 * f]}));
      s.peakRight = std::max(s.peakRight, std::abs(int{stereo[2 * f + 1]}));
    }
    const int side = s.peakLeft >= s.peakRight ? 0 : 1;
    size_t crossings = 0;
    for (size_t f = s.start + 1; f < s.end; ++f) {
      if ((stereo[2 * (f - 1) + side] < 0) != (stereo[2 * f + side] < 0)) ++crossings;
    }
    // A cycle crosses zero twice: 200 crossings in 0.1 s make 1000 Hz.
    s.frequency = crossings / 2.0 / (static_cast<double>(s.end - s.start) / rate);
    out.push_back(s);
    i = s.end;
  }
  return out;
}

std::vector<Segment> FindTones(const std::vector<int16_t>& stereo, int rate, int threshold) {
  // 441 frames at 44100 Hz. The rate must be at least 100 for a window to hold a frame.
  const size_t window = static_cast<size_t>(rate / 100);
  const size_t frames = stereo.size() / 2;
  std::vector<Segment> groups;
  Segment current;
  bool open = false;
  // Ends the open group, if there is one, and keeps it only when it spans three windows or more.
  // The windows' mean pitch serves for grouping alone: one crossing in 10 ms is worth 50 Hz, so a
  // 440 Hz window reads about 400 or 450. The pitch is therefore counted again over the whole
  // group.
  auto close = [&] {
    if (open && current.end - current.start >= 3 * window) {
      // The pitch over the whole group, from its louder side.
      const int side = current.peakLeft >= current.peakRight ? 0 : 1;
      size_t crossings = 0;
      for (size_t f = current.start + 1; f < current.end; ++f) {
        if ((stereo[2 * (f - 1) + side] < 0) != (stereo[2 * f + side] < 0)) ++crossings;
      }
      current.frequency = crossings / 2.0 / (static_cast<double>(current.end - current.start) / rate);
      groups.push_back(current);
    }
    open = false;
  };
  // A partial window at the end of the capture is left out.
  for (size_t w = 0; w + window <= frames; w += window) {
    Segment piece;
    piece.start = w;
    piece.end = w + window;
    size_t crossings = 0;
    for (size_t f = w; f < w + window; ++f) {
      piece.peakLeft = std::max(piece.peakLeft, std::abs(int{stereo[2 * f]}));
      piece.peakRight = std::max(piece.peakRight, std::abs(int{stereo[2 * f + 1]}));
    }
    const int side = piece.peakLeft >= piece.peakRight ? 0 : 1;
    for (size_t f = w + 1; f < w + window; ++f) {
      if ((stereo[2 * (f - 1) + side] < 0) != (stereo[2 * f + side] < 0)) ++crossings;
    }
    piece.frequency = crossings / 2.0 / (static_cast<double>(window) / rate);
    if (std::max(piece.peakLeft, piece.peakRight) <= threshold) {
      close();
      continue;
    }
    // A mean of 440 Hz accepts 330 to 550, so a following 880 Hz tone starts a new group.
    if (open && std::abs(piece.frequency - current.frequency) <= 0.25 * current.frequency) {
      // current.frequency holds the mean of the group's windows so far.
      const double n = static_cast<double>(current.end - current.start) / window;
      // Windows of 400 and then 450 Hz give (400 * 1 + 450) / 2 = 425. The count n has to be taken
      // before the end moves on.
      current.frequency = (current.frequency * n + piece.frequency) / (n + 1);
      current.end = piece.end;
      current.peakLeft = std::max(current.peakLeft, piece.peakLeft);
      current.peakRight = std::max(current.peakRight, piece.peakRight);
      continue;
    }
    close();
    current = piece;
    open = true;
  }
  // A tone that lasts to the end of the capture has no later window to close it.
  close();
  return groups;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // zero limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace capture
