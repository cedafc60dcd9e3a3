#pragma once
// Random-weight whisper.cpp models for tests, written once per test program
// into a temporary directory (they load and decode; their text is noise).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "temp_dir.hpp"
#include "test_model/whisper_test_model.hpp"

namespace ulo::test {

using testing_support::TempDir;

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
