// Module table, library folders and the program's own resources.
#include "platform/resources/ResourceModule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/resources/FileBytes.h"

namespace platform {
namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = Lower(c);
  return out;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A file that was rejected, remembered so that it is neither read nor logged again while it
// stays the same.
struct Rejected {
  uint64_t size = 0;
  int64_t modified = 0;
  bool operator==(const Rejected&) const = default;
};

std::optional<Rejected> Identity(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return Rejected{static_cast<uint64_t>(info.st_size),
                  static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

struct State {
  std::mutex mutex;
  bool foldersSet = false;
  std::vector<std::filesystem::path> folders;
  std::map<std::u16string, std::unique_ptr<ResourceModule>> modules;  // by folded file name
  std::map<std::filesystem::path, Rejected> rejected;
  std::vector<std::unique_ptr<ResourceModule>> programModules;  // the last one is current
  std::function<void(const std::string&)> sink;
};

State& Shared() {
  static State state;
  return state;
}

std::vector<std::filesystem::path> DefaultFolders() {
  const std::filesystem::path program = ProgramFolder();
  if (program.empty()) return {};
  return {program, (program / ".." / "share" / "glimvane").lexically_normal()};
}

// The file of that name in the folder: the exact name first, then a name that differs only in
// ASCII case (libraries are named without regard to case where scenes are made).
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  const std::string& name) {
  std::error_code error;
  const std::filesystem::path exact = folder / name;
  if (std::filesystem::exists(exact, error)) return exact;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  for (const auto& entry : it) {
    if (SameNameIgnoringCase(entry.path().filename().string(), name)) return entry.path();
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<ResourceModule> ResourceModule::Load(const std::filesystem::path& file) {
  std::string why;
  auto bytes = ReadRegularFile(file, kMaxResourceFileBytes, &why);
  if (!bytes) throw ResourceFileError(file.string() + ": " + why);
  try {
    return FromBytes(std::move(*bytes), file.string());
  } catch (const ResourceFileError& e) {
    throw ResourceFileError(file.string() + ": " + e.what());
  }
}

std::unique_ptr<ResourceModule> ResourceModule::FromStatic(std::span<const std::byte> image,
                                                           std::string name) {
  std::unique_ptr<ResourceModule> module(new ResourceModule());
  module->resources_ = PeResourceFile::Parse(image);
  module->name_ = std::move(name);
  return module;
}

std::unique_ptr<ResourceModule> ResourceModule::FromBytes(std::vector<std::byte> image,
                                                          std::string name) {
  std::unique_ptr<ResourceModule> module(new ResourceModule());
  module->owned_ = std::move(image);
  module->resources_ = PeResourceFile::Parse(module->owned_);
  module->name_ = std::move(name);
  return module;
}

bool RegisterProgramResources(std::span<const std::byte> image) {
  std::unique_ptr<ResourceModule> module;
  try {
    module = ResourceModule::FromStatic(image, "program resources");
  } catch (const ResourceFileError& e) {
    ResourceLog(std::string("program resources rejected: ") + e.what());
    return false;
  }
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  state.programModules.push_back(std::move(module));
  return true;
}

std::optional<std::span<const std::byte>> FindResource(ModuleHandle module,
                                                       const ResourceType& type, uint16_t id) {
  if (module != nullptr) return module->Find(type, id);
  State& state = Shared();
  const ResourceModule* program = nullptr;
  {
    std::lock_guard lock(state.mutex);
    if (!state.programModules.empty()) program = state.programModules.back().get();
  }
  if (program == nullptr) return std::nullopt;
  return program->Find(type, id);
}

std::u16string LibraryFileName(std::u16string_view path) {
  const size_t cut = path.find_last_of(u"\\/");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

ModuleHandle GetResourceModule(std::u16string_view path) {
  const std::u16string name16 = LibraryFileName(path);
  if (name16.empty() || name16 == u"." || name16 == u".." ||
      name16.find(u'\0') != std::u16string::npos) {
    return nullptr;
  }
  const std::u16string key = Folded(name16);
  const std::string name = Utf16ToUtf8(name16);
  State& state = Shared();
  std::vector<std::filesystem::path> folders;
  {
    std::lock_guard lock(state.mutex);
    if (const auto it = state.modules.find(key); it != state.modules.end()) return it->second.get();
    if (!state.foldersSet) {
      state.folders = DefaultFolders();
      state.foldersSet = true;
    }
    folders = state.folders;
  }
  for (const std::filesystem::path& folder : folders) {
    const auto file = FindInFolder(folder, name);
    if (!file) continue;
    const auto identity = Identity(*file);
    {
      std::lock_guard lock(state.mutex);
      const auto it = state.rejected.find(*file);
      if (it != state.rejected.end() && identity && it->second == *identity) continue;
    }
    std::unique_ptr<ResourceModule> module;
    try {
      module = ResourceModule::Load(*file);
    } catch (const ResourceFileError& e) {
      ResourceLog(std::string("resource library rejected: ") + e.what());
      std::lock_guard lock(state.mutex);
      if (identity) state.rejected[*file] = *identity;
      continue;
    }
    std::lock_guard lock(state.mutex);
    // Another thread may have read the same library meanwhile; the first one stays.
    auto [it, inserted] = state.modules.emplace(key, std::move(module));
    return it->second.get();
  }
  return nullptr;
}

std::vector<std::filesystem::path> LibraryFolders() {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  if (!state.foldersSet) {
    state.folders = DefaultFolders();
    state.foldersSet = true;
  }
  return state.folders;
}

void SetLibraryFolders(std::vector<std::filesystem::path> folders) {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  state.folders = std::move(folders);
  state.foldersSet = true;
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return exe.parent_path();
}

void SetResourceLogSink(std::function<void(const std::string&)> sink) {
  State& state = Shared();
  std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
}

void ResourceLog(const std::string& line) {
  State& state = Shared();
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(state.mutex);
    sink = state.sink;
  }
  if (sink) {
    sink(line);
  } else {
    std::fprintf(stderr, "glimvane: %s\n", line.c_str());
  }
}

}  // namespace platform
