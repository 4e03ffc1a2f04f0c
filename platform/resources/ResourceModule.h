// Resource modules: resource libraries found by file name, and the program's own resources.
//
// A module is a PE resource file read into memory and indexed once; it is immutable afterwards,
// so any thread may look resources up in it. Libraries are found by their file name alone (the
// part of a path after its last '\' or '/') in our own folders: the program's folder, then its
// data folder (<program folder>/../share/glimvane). A folder or path named by a scene never
// decides where a library comes from, and a library is only ever read as data. Once read, a
// module stays for the life of the process, one per file name; a library that is missing or
// rejected is looked for again on the next request.
//
// The null module handle stands for the program's own resources: a resource image embedded in
// the executable at build time (see docs/resources.md) and registered before main runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/PeResourceFile.h"
#include "platform/resources/ResourceType.h"

namespace platform {

class ResourceModule {
 public:
  // Reads and indexes a resource file. Throws ResourceFileError when the file cannot be read
  // (missing, no regular file, above kMaxResourceFileBytes) or is no valid PE resource file.
  static std::unique_ptr<ResourceModule> Load(const std::filesystem::path& file);
  // Indexes an image held by the caller for the life of the module (the program's own image).
  static std::unique_ptr<ResourceModule> FromStatic(std::span<const std::byte> image,
                                                    std::string name);
  // Indexes an image the module keeps.
  static std::unique_ptr<ResourceModule> FromBytes(std::vector<std::byte> image,
                                                   std::string name);

  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  // Resource (type, id) in its first language, or nullopt.
  std::optional<std::span<const std::byte>> Find(const ResourceType& type, uint16_t id) const {
    return resources_.Find(type, id);
  }
  const PeResourceFile& Resources() const { return resources_; }
  // The file it was read from, or the name it was given.
  const std::string& Name() const { return name_; }

 private:
  ResourceModule() = default;
  std::vector<std::byte> owned_;
  PeResourceFile resources_;
  std::string name_;
};

// A module handle as the resource functions take it; null means the program's own resources.
using ModuleHandle = const ResourceModule*;

// Installs the program's own resource image (bytes that live for the whole process). Called by
// the generated source that embeds the image, before main; tests may call it too. An image that
// does not parse is logged and leaves the program without resources. The last call wins; the
// module it replaces is kept alive, since handles to it may be held.
bool RegisterProgramResources(std::span<const std::byte> image);

// Resource (type, id) of a module, the program's own resources for the null handle.
std::optional<std::span<const std::byte>> FindResource(ModuleHandle module,
                                                       const ResourceType& type, uint16_t id);

// The part of a path after its last '\' or '/' (the whole path when it holds neither).
std::u16string LibraryFileName(std::u16string_view path);

// The module of the library that `path` names, looked up by its file name in the library
// folders; null when there is no such file or it is no readable resource file (the reason is
// logged once per file). Thread-safe.
ModuleHandle GetResourceModule(std::u16string_view path);

// The folders searched for libraries, in order. By default the program's folder, then its data
// folder. Tests replace them; modules already read stay.
std::vector<std::filesystem::path> LibraryFolders();
void SetLibraryFolders(std::vector<std::filesystem::path> folders);

// The folder of the running executable.
std::filesystem::path ProgramFolder();

// Where the resource layer's log lines go (one line each, no newline); by default stderr.
void SetResourceLogSink(std::function<void(const std::string&)> sink);
void ResourceLog(const std::string& line);

}  // namespace platform
