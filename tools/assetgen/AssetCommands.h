// The commands of assetgen: each makes one resource of ours from code, deterministically, and
// names the file it belongs in (relative to the repository root). A command that makes a
// picture returns it; the tool writes it as PNG and compares checked-in files by their pixels.
#pragma once

#include <QByteArray>
#include <QImage>

#include <span>

namespace assetgen {

struct Command {
  const char* name;    // what the tool is given on its command line
  const char* output;  // where its result is checked in, relative to the repository root
  const char* what;    // one line for --list and docs/resources.md
  QImage (*make)();
};

// A command that makes a text resource (a mesh as a text X file): written as it stands and
// checked byte for byte.
struct TextCommand {
  const char* name;
  const char* output;
  const char* what;
  QByteArray (*make)();
};

// Every command, in the order docs/resources.md lists them.
std::span<const Command> Commands();
// Every text command, in the order docs/resources.md lists them.
std::span<const TextCommand> TextCommands();

}  // namespace assetgen
