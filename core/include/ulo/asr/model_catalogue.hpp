#pragma once
// The model files the recogniser can use and which one is used.
//
// A file counts only when it is larger than 1,000,000 bytes (smaller ones are
// error pages or interrupted copies). The two turbo files form one family:
// when it is chosen, the full model wins over the quantised one. Nothing
// chosen means the speed-based recommendation, else the quantised turbo.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace ulo::asr {

// The transformer's sizes, for timing a random-weight model of the same shape.
struct ModelDimensions {
  std::int32_t n_vocab;
  std::int32_t n_state;
  std::int32_t n_head;
  std::int32_t n_audio_layer;
  std::int32_t n_text_layer;
  std::int32_t n_mels;
};

// How well a variant recognises French, best last (see docs/models.md).
enum class FrenchAccuracy { fair, good, very_good, excellent };

struct ModelVariant {
  std::string_view id;
  std::string_view file_name;
  std::uint64_t assumed_size;  // when a download announces no length
  FrenchAccuracy accuracy;
  ModelDimensions dimensions;
  bool quantised;
};

inline constexpr ModelDimensions kBaseDimensions{51865, 512, 8, 6, 6, 80};
inline constexpr ModelDimensions kSmallDimensions{51865, 768, 12, 12, 12, 80};
inline constexpr ModelDimensions kMediumDimensions{51865, 1024, 16, 24, 24, 80};
inline constexpr ModelDimensions kTurboDimensions{51866, 1280, 20, 32, 4, 128};

inline constexpr ModelVariant kBaseModel{"base", "ggml-base-q5_1.bin", 59'707'625, FrenchAccuracy::fair,
                                         kBaseDimensions, true};
inline constexpr ModelVariant kSmallModel{"small", "ggml-small-q5_1.bin", 190'085'487, FrenchAccuracy::good,
                                          kSmallDimensions, true};
inline constexpr ModelVariant kMediumModel{"medium", "ggml-medium-q5_0.bin", 539'212'467,
                                           FrenchAccuracy::very_good, kMediumDimensions, true};
inline constexpr ModelVariant kQuantisedModel{"large-v3-turbo-q5", "ggml-large-v3-turbo-q5_0.bin", 573'571'072,
                                              FrenchAccuracy::excellent, kTurboDimensions, true};
inline constexpr ModelVariant kFullModel{"large-v3-turbo", "ggml-large-v3-turbo.bin", 1'702'887'424,
                                         FrenchAccuracy::excellent, kTurboDimensions, false};

// Least to most accurate; among equals, the smaller file first.
inline constexpr std::array kCatalogue{&kBaseModel, &kSmallModel, &kMediumModel, &kQuantisedModel, &kFullModel};

inline constexpr std::uintmax_t kPresenceThreshold = 1'000'000;

const ModelVariant* find_variant(std::string_view id);
const ModelVariant* find_variant_by_file(std::string_view file_name);
bool is_turbo(const ModelVariant& variant);
std::string_view accuracy_name(FrenchAccuracy accuracy);

bool is_model_present(const std::filesystem::path& file);

// The variant used for `chosen` (a variant id, or empty for "not chosen"):
// a turbo choice, or none, follows the full-model-first rule (told whether
// the full model's file is present); an unknown id counts as none.
const ModelVariant& resolve_choice(std::string_view chosen, bool full_model_present);

// Where a download of `target` is written until complete: its extension
// replaced by "partial".
std::filesystem::path partial_path(const std::filesystem::path& target);

// Where a model file that failed to load is moved: its extension replaced by
// "bad", so the next download starts afresh and the file can still be examined.
std::filesystem::path bad_path(const std::filesystem::path& target);

}  // namespace ulo::asr
