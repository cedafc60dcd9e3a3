#pragma once
// The two model files the recogniser can use, and which one is installed: a
// file counts only when it is larger than 1,000,000 bytes (smaller ones are
// error pages or interrupted copies), and the full model wins over the
// quantised one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ulo::asr {

struct ModelVariant {
  std::string_view id;
  std::string_view file_name;
  std::uint64_t assumed_size;  // when a download announces no length
};

inline constexpr ModelVariant kFullModel{"large-v3-turbo", "ggml-large-v3-turbo.bin", 1'702'887'424};
inline constexpr ModelVariant kQuantisedModel{"large-v3-turbo-q5", "ggml-large-v3-turbo-q5_0.bin",
                                              573'571'072};
inline constexpr std::uintmax_t kPresenceThreshold = 1'000'000;

bool is_model_present(const std::filesystem::path& file);

// The full model when it is present, else the quantised one.
const ModelVariant& selected_variant(const std::filesystem::path& models_dir);

// The selected variant's file when it is present.
std::optional<std::filesystem::path> installed_model(const std::filesystem::path& models_dir);

// Where a download of `target` is written until complete: its extension
// replaced by "partial".
std::filesystem::path partial_path(const std::filesystem::path& target);

}  // namespace ulo::asr
