// The scene dumper's work, separate from main() so tests can run it: reads a scene file
// through the engine's own readers and prints the record tree the archive reports (offset,
// nesting, class name, version), or the error with its offset.
#pragma once

#include <filesystem>
#include <ostream>

namespace zeqdump {

// Prints the dump of `path` to `out`; returns the exit status (0 read cleanly, 1 bad or
// unreadable file).
int DumpScene(const std::filesystem::path& path, std::ostream& out);

}  // namespace zeqdump
