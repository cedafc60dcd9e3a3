/*
 * Generates a complete model file as one forward pass over an output stream: header, mel filters,
 * vocabulary, then optionally the named tensors. A single writer carries both the stream and the
 * random generator, so the same options give the same bytes and the order of tensor calls decides
 * which random values each tensor gets. The same pass serves an in-memory string and a file that
 * is moved into place once finished. A phrase changes one vocabulary entry, two rows of the token
 * embedding and the final decoder norm, and these must agree with each other.
 */
#include "test_model/whisper_test_model.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>
#include <vector>

namespace ulo::test_model {
namespace {

constexpr std::uint32_t file_magic = 0x67676d6c;  // "ggml"
constexpr std::int32_t quantisation_version = 2;
constexpr std::int32_t mel_fft_bins = 201;  // 1 + 400 / 2
// The multilingual vocabulary stores the text tokens up to end-of-text;
// whisper.cpp adds the special and timestamp tokens itself.
constexpr std::int32_t stored_vocabulary = 50257;
// The first id after the stored words, so it has an embedding row but no entry in the written
// vocabulary.
constexpr std::int32_t end_of_text = stored_vocabulary;  // of a multilingual vocabulary
// Must stay at 256 or above, so as not to displace a single-byte token, and below
// stored_vocabulary, or the phrase would never be written.
constexpr std::int32_t phrase_token = 1000;
// Logits of end-of-text and of the phrase at every step of a phrase model;
// every other token scores within ±0.05.
constexpr float end_of_text_logit = 40.0F;
// Kept below the end-of-text logit so that end-of-text wins as soon as the decoder allows it, yet
// far above every random token.
constexpr float phrase_logit = 30.0F;

// ggml's type ids and whisper.cpp's file type ids.
enum class TensorType : std::int32_t { f32 = 0, f16 = 1, q5_0 = 6 };
constexpr std::int32_t ftype_f16 = 1;
constexpr std::int32_t ftype_q5_0 = 8;

// `unit` is the first basis vector e₀: 1 then zeros.
enum class Fill { random, ones, zeros, unit };

// Rows of a matrix that are `length`·e₀ instead of random.
struct PointedRows {
  std::vector<std::pair<std::size_t, float>> rows;  // row, length

  // An empty result means the row keeps random weights. The linear search runs once per weight or
  // block, so the list should stay very short.
  std::optional<float> length_of(std::size_t row) const {
    for (const auto& [index, length] : rows) {
      if (index == row) return length;
    }
    return std::nullopt;
  }
};

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {  // splitmix64: fast enough for half a gigabyte
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [-scale, scale).
  float weight(float scale) {
    // The top 24 bits fit a float exactly. Dividing by 2^24 gives [0, 1), then doubling and
    // subtracting 1 gives [-1, 1): a draw of 2^23 becomes 0.5 and then 0.
    return (static_cast<float>(next() >> 40) / static_cast<float>(1ULL << 24) * 2.0F - 1.0F) * scale;
  }

 private:
  std::uint64_t state_;
};

// Half precision by truncation; the values written are small and normal.
std::uint16_t to_half(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000U);
  // Moves the exponent from the single-precision bias of 127 to the half-precision bias of 15. For
  // 40, which is 1.25 · 2^5, the result is 20 and the value is exact.
  const int exponent = static_cast<int>((bits >> 23) & 0xffU) - 127 + 15;
  // Too small for a normal half becomes a signed zero, and the next line turns too large into
  // infinity.
  if (exponent <= 0) return sign;
  if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7c00U);
  return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(exponent) << 10) |
                                    ((bits & 0x7fffffU) >> 13));
}

// Holds the stream by reference, so the stream must outlive the writer. Write errors are not
// reported here but stay in the stream's state for the caller to check. Integers and floats go out
// in the byte order of the host.
class ModelWriter {
 public:
  ModelWriter(std::ostream& out, std::uint64_t seed) : out_(out), random_(seed) {}

  void i32(std::int32_t value) { raw(&value, sizeof value); }
  void u32(std::uint32_t value) { raw(&value, sizeof value); }
  void raw(const void* data, std::size_t size) {
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // Writes one tensor record: number of dimensions, name length, type, the dimensions, the name
  // without a terminator, then the data. Dims must not be empty, and its first entry is the one
  // that is contiguous in memory. Fill steers only f32 data, and pointed only the f16 and q5_0
  // data.
  void tensor(const std::string& name, TensorType type, std::vector<std::int32_t> dims, Fill fill,
              const PointedRows& pointed = {}) {
    i32(static_cast<std::int32_t>(dims.size()));
    i32(static_cast<std::int32_t>(name.size()));
    i32(static_cast<std::int32_t>(type));
    std::size_t elements = 1;
    for (const auto dim : dims) {
      i32(dim);
      elements *= static_cast<std::size_t>(dim);
    }
    raw(name.data(), name.size());
    // Element i therefore belongs to row i / row_length, which is how the matrix writers find
    // pointed rows.
    const auto row_length = static_cast<std::size_t>(dims.front());
    switch (type) {
      case TensorType::f32: write_f32(elements, fill); break;
      case TensorType::f16: write_f16(elements, row_length, pointed); break;
      case TensorType::q5_0: write_q5_0(elements, row_length, pointed); break;
    }
  }

 private:
  static constexpr float weight_scale = 0.05F;
  // Counts values in write_f16 but bytes in write_q5_0. It bounds the memory used for large
  // matrices.
  static constexpr std::size_t chunk = 1 << 16;

  void write_f32(std::size_t elements, Fill fill) {
    // The whole tensor is built in memory, which is acceptable because f32 is used for norms,
    // biases and positional embeddings and not for the big matrices.
    std::vector<float> values(elements);
    for (std::size_t i = 0; i < elements; ++i) {
      switch (fill) {
        case Fill::ones: values[i] = 1.0F; break;
        case Fill::zeros: values[i] = 0.0F; break;
        case Fill::unit: values[i] = i == 0 ? 1.0F : 0.0F; break;
        case Fill::random: values[i] = random_.weight(weight_scale); break;
      }
    }
    raw(values.data(), values.size() * sizeof(float));
  }

  void write_f16(std::size_t elements, std::size_t row_length, const PointedRows& pointed) {
    std::vector<std::uint16_t> values;
    values.reserve(chunk);
    for (std::size_t done = 0; done < elements;) {
      values.clear();
      // The counter done runs on across chunks, so row numbers stay absolute within the tensor.
      for (; values.size() < chunk && done < elements; ++done) {
        const auto length = pointed.length_of(done / row_length);
        // Pointed rows draw no random numbers, so with the same seed the tensors after them differ
        // from those of a model without a phrase.
        const float value = !length ? random_.weight(weight_scale) : done % row_length == 0 ? *length : 0.0F;
        values.push_back(to_half(value));
      }
      raw(values.data(), values.size() * sizeof(std::uint16_t));
    }
  }

  static constexpr std::size_t block_weights = 32;
  static constexpr std::size_t block_bytes = 22;
  using Block = std::array<std::uint8_t, block_bytes>;

  // Blocks of 32 weights: a half-precision scale, 4 bytes of fifth bits and
  // 16 bytes of nibbles (weight = (quantum - 16) · scale), filled with random
  // quanta around a plausible scale.
  void write_q5_0(std::size_t elements, std::size_t row_length, const PointedRows& pointed) {
    std::vector<std::uint8_t> blocks;
    // The largest whole number of blocks in a chunk: 65536 / 22 is 2978, giving 65516 bytes, so
    // the buffer never has to grow.
    blocks.reserve(chunk / block_bytes * block_bytes);
    // Expects row lengths that are multiples of 32, so that a block never spans two rows and no
    // weights are left over.
    const std::size_t block_count = elements / block_weights;
    for (std::size_t done = 0; done < block_count;) {
      blocks.clear();
      for (; blocks.size() + block_bytes <= chunk && done < block_count; ++done) {
        const std::size_t first = done * block_weights;
        const auto length = pointed.length_of(first / row_length);
        // Only the block at the start of a row carries the length. The remaining blocks of that
        // row decode to zeros.
        const Block block = !length ? random_block() : pointed_block(first % row_length == 0 ? *length : 0.0F);
        blocks.insert(blocks.end(), block.begin(), block.end());
      }
      raw(blocks.data(), blocks.size());
    }
  }

  Block random_block() {
    Block block{};
    // Quanta run from 0 to 31, so after subtracting 16 the weights lie between -0.05 and about
    // 0.047, close to the range of the f16 matrices.
    const std::uint16_t scale = to_half(weight_scale / 16.0F);
    std::memcpy(block.data(), &scale, sizeof scale);
    // Fills the 20 bytes after the scale in steps of 8, 8 and 4, and the min keeps the last copy
    // inside the block.
    for (std::size_t i = 2; i < block_bytes; i += 8) {
      const std::uint64_t bits = random_.next();
      std::memcpy(block.data() + i, &bits, std::min<std::size_t>(8, block_bytes - i));
    }
    return block;
  }

  // `first` in the block's first weight, zeros after it: every quantum is 16
  // (fifth bit set, nibble 0) but the first, 31 at a scale of first / 15.
  static Block pointed_block(float first) {
    Block block{};
    // For 30 the scale is 2, and (31 - 16) · 2 gives back 30. For 40 truncating the scale yields
    // about 39.99, which leaves the ranking intact. With a zero block the scale is irrelevant,
    // since every quantum decodes to 0.
    const std::uint16_t scale = to_half(first > 0.0F ? first / 15.0F : 1.0F);
    std::memcpy(block.data(), &scale, sizeof scale);
    std::fill(block.begin() + 2, block.begin() + 6, std::uint8_t{0xff});
    // The low nibble of this byte belongs to weight 0. Together with its fifth bit it makes
    // quantum 31.
    if (first > 0.0F) block[6] = 0x0f;
    return block;
  }

  std::ostream& out_;
  Random random_;
};

void write_header(ModelWriter& writer, const Options& options) {
  const Shape& s = options.shape;
  writer.u32(file_magic);
  // The order is fixed by the format. n_state appears twice because the file has separate encoder
  // and decoder widths, while Shape has a single one.
  for (const auto value : {s.n_vocab, s.n_audio_ctx, s.n_state, s.n_audio_head, s.n_audio_layer,
                           s.n_text_ctx, s.n_state, s.n_text_head, s.n_text_layer, s.n_mels}) {
    writer.i32(value);
  }
  // A quantised file combines both numbers in one field: 2 · 1000 + 8 = 2008.
  writer.i32(options.weights == WeightFormat::q5_0 ? quantisation_version * 1000 + ftype_q5_0
                                                   : ftype_f16);
}

// Triangular-ish filters: any positive weights give a usable spectrogram.
void write_mel_filters(ModelWriter& writer, std::int32_t n_mels) {
  writer.i32(n_mels);
  writer.i32(mel_fft_bins);
  std::vector<float> filters(static_cast<std::size_t>(n_mels) * mel_fft_bins, 0.0F);
  for (std::int32_t mel = 0; mel < n_mels; ++mel) {
    // Each band gets one non-zero bin, spread evenly and never bin 0. With 80 bands the centres
    // run from 1 to 197, inside the 201 bins.
    const std::int32_t centre = 1 + mel * (mel_fft_bins - 2) / n_mels;
    filters[static_cast<std::size_t>(mel * mel_fft_bins + centre)] = 0.02F;
  }
  writer.raw(filters.data(), filters.size() * sizeof(float));
}

// Token 0..255 are the single bytes (so any prompt can be tokenised), the
// rest plain ASCII words (so decoded text is valid UTF-8).
void write_vocabulary(ModelWriter& writer, const std::string& phrase) {
  writer.i32(stored_vocabulary);
  // Ids are not written: an entry's position is its id, so none may be skipped or reordered.
  for (std::int32_t id = 0; id < stored_vocabulary; ++id) {
    std::string word;
    // The whole phrase becomes one entry, so a single decoding step can produce all of it.
    if (id == phrase_token && !phrase.empty()) {
      word = phrase;
    } else if (id < 256) {
      word.push_back(static_cast<char>(id));
    } else {
      word = " ";
      // Writes the id in base 26, lowest digit first, so that different ids give different words:
      // 256 becomes " wj".
      for (std::int32_t rest = id; rest > 0; rest /= 26) word.push_back(static_cast<char>('a' + rest % 26));
    }
    writer.u32(static_cast<std::uint32_t>(word.size()));
    writer.raw(word.data(), word.size());
  }
}

// Writes the tensors of one layer under the given name prefix. Norms start as the identity, with
// weights of one and biases of zero. The key projection has no bias, unlike query, value and out.
void write_block(ModelWriter& w, const std::string& prefix, std::int32_t state, TensorType weights,
                 bool cross_attention) {
  const auto f32 = TensorType::f32;
  w.tensor(prefix + "mlp_ln.weight", f32, {state}, Fill::ones);
  w.tensor(prefix + "mlp_ln.bias", f32, {state}, Fill::zeros);
  w.tensor(prefix + "mlp.0.weight", weights, {state, 4 * state}, Fill::random);
  w.tensor(prefix + "mlp.0.bias", f32, {4 * state}, Fill::zeros);
  w.tensor(prefix + "mlp.2.weight", weights, {4 * state, state}, Fill::random);
  w.tensor(prefix + "mlp.2.bias", f32, {state}, Fill::zeros);
  for (const std::string attention : {"attn", "cross_attn"}) {
    // Leaving the loop is enough because cross-attention comes last in the list.
    if (attention == "cross_attn" && !cross_attention) break;
    w.tensor(prefix + attention + "_ln.weight", f32, {state}, Fill::ones);
    w.tensor(prefix + attention + "_ln.bias", f32, {state}, Fill::zeros);
    w.tensor(prefix + attention + ".query.weight", weights, {state, state}, Fill::random);
    w.tensor(prefix + attention + ".query.bias", f32, {state}, Fill::random);
    w.tensor(prefix + attention + ".key.weight", weights, {state, state}, Fill::random);
    w.tensor(prefix + attention + ".value.weight", weights, {state, state}, Fill::random);
    w.tensor(prefix + attention + ".value.bias", f32, {state}, Fill::random);
    w.tensor(prefix + attention + ".out.weight", weights, {state, state}, Fill::random);
    w.tensor(prefix + attention + ".out.bias", f32, {state}, Fill::random);
  }
}

void write_tensors(ModelWriter& w, const Options& options) {
  const Shape& s = options.shape;
  const auto f32 = TensorType::f32;
  // The convolutions stay f16 even in a quantised model, since their rows have 3 values and cannot
  // fill a block of 32.
  const auto conv = TensorType::f16;
  const auto weights = options.weights == WeightFormat::q5_0 ? TensorType::q5_0 : TensorType::f16;

  w.tensor("encoder.positional_embedding", f32, {s.n_state, s.n_audio_ctx}, Fill::random);
  w.tensor("encoder.conv1.weight", conv, {3, s.n_mels, s.n_state}, Fill::random);
  w.tensor("encoder.conv1.bias", f32, {1, s.n_state}, Fill::random);
  w.tensor("encoder.conv2.weight", conv, {3, s.n_state, s.n_state}, Fill::random);
  w.tensor("encoder.conv2.bias", f32, {1, s.n_state}, Fill::random);
  w.tensor("encoder.ln_post.weight", f32, {s.n_state}, Fill::ones);
  w.tensor("encoder.ln_post.bias", f32, {s.n_state}, Fill::zeros);
  for (std::int32_t layer = 0; layer < s.n_audio_layer; ++layer) {
    write_block(w, "encoder.blocks." + std::to_string(layer) + ".", s.n_state, weights, false);
  }

  w.tensor("decoder.positional_embedding", f32, {s.n_state, s.n_text_ctx}, Fill::random);
  const bool says_phrase = !options.phrase.empty();
  PointedRows pointed;
  // Row numbers are token ids. The decoder multiplies its output by this same embedding to get
  // logits, so against a first basis vector each token scores the first component of its row.
  // n_vocab must be larger than end_of_text for both rows to exist.
  if (says_phrase) pointed.rows = {{end_of_text, end_of_text_logit}, {phrase_token, phrase_logit}};
  w.tensor("decoder.token_embedding.weight", weights, {s.n_state, s.n_vocab}, Fill::random, pointed);
  // Zero weights erase whatever the layers computed and the bias puts the unit vector in its
  // place, which makes the output independent of the audio.
  w.tensor("decoder.ln.weight", f32, {s.n_state}, says_phrase ? Fill::zeros : Fill::ones);
  w.tensor("decoder.ln.bias", f32, {s.n_state}, says_phrase ? Fill::unit : Fill::zeros);
  for (std::int32_t layer = 0; layer < s.n_text_layer; ++layer) {
    write_block(w, "decoder.blocks." + std::to_string(layer) + ".", s.n_state, weights, true);
  }
}

// The sections follow the order in which the loader reads them. Only the tensors draw random
// numbers, so everything before them is the same for every seed.
void write_whole_model(std::ostream& out, const Options& options) {
  ModelWriter writer(out, options.seed);
  write_header(writer, options);
  write_mel_filters(writer, options.shape.n_mels);
  write_vocabulary(writer, options.phrase);
  if (options.with_tensors) write_tensors(writer, options);
}

}  // namespace

std::string model_bytes(const Options& options) {
  std::ostringstream out(std::ios::binary);
  write_whole_model(out, options);
  // Calling str() on an rvalue moves the buffer out instead of copying a model that may be large.
  return std::move(out).str();
}

std::expected<std::uintmax_t, std::string> write_model(const std::filesystem::path& path,
                                                       const Options& options) {
  auto temporary = path;
  // Appends to the full name, so model.bin becomes model.bin.tmp in the same directory and the
  // later rename stays on one file system.
  temporary += ".tmp";
  {
    // The inner scope closes the stream before the rename. Until then a file already at path is
    // left untouched.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected("cannot create " + temporary.string());
    std::vector<char> buffer(1 << 20);
    out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    write_whole_model(out, options);
    // Pushes buffered bytes out first, so that a full disk shows up in the check below.
    out.flush();
    if (!out) return std::unexpected("cannot write " + temporary.string());
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) return std::unexpected("cannot rename to " + path.string() + ": " + error.message());
  return std::filesystem::file_size(path, error);
}

}  // namespace ulo::test_model
