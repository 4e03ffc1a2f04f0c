// The program's entry: the instance's identity from the command line, the other instance of
// the same monitor closed or suspended, the host window built, the message loop, and the way
// out (the previewing program's window activated, the suspended instance resumed, the static
// wallpaper shown again).
#pragma once

// Returns the exit code: 0 after a normal run and when the monitor index is out of range,
// 1 when the start failed or an exception escaped.
int WinMain(int argc, char** argv);

// How long a preview's exit waits for the suspended instance to answer the resume message.
constexpr int kResumeReplyTimeoutMs = 5000;
