#pragma once
// Writes whisper.cpp model files with random weights: the exact binary layout
// whisper.cpp loads (magic, hyper-parameters, mel filters, vocabulary, named
// tensors), so tests and benchmarks can load and decode without a real model.
// The text such a model produces is meaningless, unless it is given a phrase:
// then it says exactly that phrase for any audio, through the real decoding
// path (see `Options::phrase`).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace ulo::test_model {

enum class WeightFormat { f16, q5_0 };

struct Shape {
  std::int32_t n_vocab = 51866;  // multilingual, 100 languages (the v3 vocabulary)
  std::int32_t n_audio_ctx = 1500;
  std::int32_t n_state = 64;  // shared by encoder and decoder
  std::int32_t n_audio_head = 2;
  std::int32_t n_audio_layer = 1;
  std::int32_t n_text_ctx = 64;
  std::int32_t n_text_head = 2;
  std::int32_t n_text_layer = 1;
  std::int32_t n_mels = 128;

  // The smallest shape that loads and decodes (a few MB; the short text
  // context keeps the decoder's run to its token limit quick).
  static Shape tiny() { return {}; }
  // The dimensions of base (multilingual, 80 mel bands).
  static Shape base() { return {51865, 1500, 512, 8, 6, 448, 8, 6, 80}; }
  static Shape small() { return {51865, 1500, 768, 12, 12, 448, 12, 12, 80}; }
  static Shape medium() { return {51865, 1500, 1024, 16, 24, 448, 16, 24, 80}; }
  // The dimensions of large-v3-turbo.
  static Shape large_v3_turbo() {
    return {51866, 1500, 1280, 20, 32, 448, 20, 4, 128};
  }
};

struct Options {
  Shape shape = Shape::tiny();
  WeightFormat weights = WeightFormat::f16;
  std::uint64_t seed = 1;
  // False writes only the header, filters and vocabulary: a file cut short
  // before its weights.
  bool with_tensors = true;
  // Not empty: the model says this text (one vocabulary entry) for any audio.
  // The decoder's final layer norm outputs the same unit vector at every
  // step; the embeddings of the phrase and of end-of-text point along it, so
  // the phrase wins the first step (where end-of-text is suppressed) and
  // end-of-text the second.
  std::string phrase;
};

// The whole model file in memory (for whisper.cpp's load-from-buffer).
std::string model_bytes(const Options& options);

// Writes the model to `path` (replacing it); returns the number of bytes written.
std::expected<std::uintmax_t, std::string> write_model(const std::filesystem::path& path,
                                                       const Options& options);

}  // namespace ulo::test_model
