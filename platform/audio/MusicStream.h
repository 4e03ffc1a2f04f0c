// The music stream: one audio file at a time on the mixer's single music stream. A file that
// plays to its end queues a completion event; the owner reads it on its own (UI) thread and
// starts the next file there (the scene player keeps the list and its position). Every play
// carries a token, and only the end of the play currently in progress counts: halting the
// stream (a new scene adopted, the program suspended, a new file started) queues nothing, and
// an event still waiting from an older play is dropped when it is read, so no file of a list is
// ever skipped.
//
// One music stream per process (the mixer has one). All calls on the owner's thread, except the
// notify function, which runs on the mixing thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

struct _Mix_Music;

namespace platform::audio {

constexpr int kEventComplete = 1;  // the current file played to its end

class MusicStream {
 public:
  MusicStream();
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Called on the mixing thread each time an event is queued, so the owner can wake up and
  // drain (post to the UI thread; do not block, do not call back into the stream).
  void SetEventNotify(std::function<void()> notify);

  // Plays one file once from its start, halting what played before (which queues nothing).
  // False, logged, when there is no device or the file cannot be opened.
  bool PlayAudioFile(const std::string& path);

  // Halts the stream; queues nothing, and drops nothing the owner must see.
  void Stop();

  // The next event of the current play, or -1 when there is none; events of earlier plays are
  // dropped on the way.
  int ReadGraphEvent();

  // Path of the file last started, empty when none is playing.
  const std::string& CurrentFile() const { return currentFile_; }

 private:
  static void OnMusicFinished();
  void Finished();
  void Release();

  std::mutex mutex_;  // guards events_ and notify_
  std::deque<uint64_t> events_;
  std::function<void()> notify_;
  std::atomic<uint64_t> playing_{0};  // token of the play in progress, 0 when halted
  uint64_t current_ = 0;              // token of the last play started on the owner's thread
  uint64_t nextToken_ = 0;
  _Mix_Music* music_ = nullptr;
  std::string currentFile_;
};

}  // namespace platform::audio
