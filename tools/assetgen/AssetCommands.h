// The commands of assetgen: each makes one resource of ours from code, deterministically, and
// names the file it belongs in (relative to the repository root). A command that makes a
// picture returns it; the tool writes it as PNG and compares checked-in files by their pixels.
// A command that makes a text file (a mesh) has no picture maker and returns the file's text,
// compared byte for byte.
#pragma once

#include <QImage>

#include <span>
#include <string>

namespace assetgen {

struct Command {
  const char* name;    // what the tool is given on its command line
  const char* output;  // where its result is checked in, relative to the repository root
  const char* what;    // one line for --list and docs/resources.md
  QImage (*make)();
  std::string (*makeText)() = nullptr;
};

// Every command, in the order docs/resources.md lists them.
std::span<const Command> Commands();

}  // namespace assetgen
