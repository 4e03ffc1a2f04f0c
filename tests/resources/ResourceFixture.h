// Test support for the document resources: a recording device as the resource device, a private
// library folder, libraries written with our PE writer, and the log captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "platform/resources/FileBytes.h"
#include "platform/resources/PeResourceWriter.h"
#include "platform/resources/ResourceModule.h"
#include "scene/resources/ResourceDevice.h"

namespace resfx {

namespace fs = std::filesystem;

inline std::vector<std::byte> FixtureFile(const std::string& name) {
  const auto bytes = platform::ReadRegularFile(fs::path(GLIMVANE_SOURCE_DIR) /
                                               "tests/resources/fixtures" / name);
  EXPECT_TRUE(bytes) << name;
  return bytes.value_or(std::vector<std::byte>{});
}

inline std::vector<std::byte> ToBytes(const std::vector<uint8_t>& bytes) {
  const auto* p = reinterpret_cast<const std::byte*>(bytes.data());
  return std::vector<std::byte>(p, p + bytes.size());
}

inline void WriteFile(const fs::path& file, const std::vector<std::byte>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::PresentParams params;
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    gfx::NullOptions options;
    options.trace = false;
    device_ = gfx::Device::CreateNull(params, options);
    SetResourceDevice(device_.get());
    char pattern[] = "/tmp/glimvane-docres-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    platform::SetLibraryFolders({folder_});
    platform::SetResourceLogSink([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      log_.push_back(line);
    });
  }
  void TearDown() override {
    platform::SetResourceLogSink(nullptr);
    SetResourceDevice(nullptr);
    device_.reset();
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  // Writes a library into the library folder. Each test names its own libraries: a library,
  // once read, stays for the life of the process.
  void WriteLibrary(const std::string& name, platform::PeResourceWriter& writer) {
    WriteFile(folder_ / name, writer.Build());
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  std::unique_ptr<gfx::Device> device_;
  fs::path folder_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

}  // namespace resfx
