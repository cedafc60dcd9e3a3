#pragma once
// Random-weight whisper.cpp models for tests, written once per test program
// into a temporary directory (they load and decode; their text is noise).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "test_model/whisper_test_model.hpp"

namespace ulo::test {

// A fresh directory under the system's temporary directory, removed on destruction.
class TempDir {
 public:
  explicit TempDir(std::string_view tag) {
    auto pattern = (std::filesystem::temp_directory_path() / (std::string("ulo-") + std::string(tag) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The tiny model, generated on first use and shared by the whole program.
inline const std::filesystem::path& tiny_model() {
  static TempDir dir("model");
  static const std::filesystem::path model = [] {
    auto path = dir / "tiny.bin";
    auto written = test_model::write_model(path, {});
    if (!written) throw std::runtime_error(written.error());
    return path;
  }();
  return model;
}

// A file of `size` bytes that is not a model.
inline void write_junk(const std::filesystem::path& path, std::uintmax_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << "not a model";
  std::filesystem::resize_file(path, size);
}

}  // namespace ulo::test
