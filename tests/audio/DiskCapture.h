// Playback tests run on SDL's disk driver, which writes every mixed buffer to a file in real
// time. The helpers point the driver at a fresh file, read it back as 16-bit stereo, and cut it
// into sounding segments: the device starts mixing silence as soon as it opens, so a test finds
// where each sound begins instead of assuming an offset.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace capture {

// Sets SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE to a new file; returns its path.
std::string UseDiskDriver();
// The file's samples (interleaved left, right).
std::vector<int16_t> ReadStereo(const std::string& path);

struct Segment {
  size_t start = 0, end = 0;   // frames, end exclusive
  int peakLeft = 0, peakRight = 0;
  double frequency = 0;        // from zero crossings of the louder side
  double Seconds(int rate) const { return static_cast<double>(end - start) / rate; }
};

// Runs of frames louder than `threshold` on either side; quieter stretches shorter than
// `bridgeFrames` (a sine's zero crossings) do not split a run.
std::vector<Segment> FindSegments(const std::vector<int16_t>& stereo, int rate, int threshold = 8,
                                  size_t bridgeFrames = 200);

// Tones played back to back, told apart by pitch: the mix is cut into 10 ms windows, loud
// windows are grouped while their pitch stays within 25 % of the group's mean, and groups shorter than
// three windows (the joins) are dropped. Start and end are accurate to a window.
std::vector<Segment> FindTones(const std::vector<int16_t>& stereo, int rate, int threshold = 200);

// Polls `done` every 2 ms until it holds or `limit` passes; returns whether it held.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace capture
