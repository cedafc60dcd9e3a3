#pragma once
// The request a recognition server is sent: one multipart/form-data POST with
// the recording as a WAV file and the decoding choices the local recogniser
// would make, in the shape of whisper.cpp's server (`/inference`) or of
// OpenAI's `/audio/transcriptions`.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ulo/settings/voice_settings.hpp"

namespace ulo::asr {

struct FormField {
  std::string name;
  std::string value;
  std::string filename;      // set for a file part
  std::string content_type;  // set for a file part
  bool operator==(const FormField&) const = default;
};

struct MultipartBody {
  std::string content_type;  // "multipart/form-data; boundary=…"
  std::string body;
};

// The fields in order, each part closed by CRLF. Fails when the boundary
// occurs in a value, which would cut that part short.
std::expected<MultipartBody, std::string> multipart_body(std::span<const FormField> fields,
                                                         std::string_view boundary);

struct RecognitionForm {
  RecognizerKind kind = RecognizerKind::whispercpp;
  std::string model;                    // sent to OpenAI-compatible servers only
  std::optional<std::string> language;  // the setting's tag ("fr-FR", "auto"), if any
  std::string prompt;                   // the vocabulary prompt; empty sends none
  int audio_ctx = 0;                    // the encoder context the local model would use; 0: the full one
};

// `file` (the WAV), `model` (openai), `language` (the normalised code; none
// for automatic detection), `prompt`, `temperature` 0 and `response_format`
// json. whisper.cpp's server is also given the local model's decoding
// choices it would otherwise not make (a reduced `audio_ctx`, one candidate,
// no token time stamps), so it decodes as fast as this machine would.
std::vector<FormField> recognition_fields(const RecognitionForm& form, std::string wav);

// Where the form goes: `<base>/audio/transcriptions` (openai, the base with its
// version, e.g. "…/v1") or `<url>/inference` (whisper.cpp); trailing slashes
// of the setting are dropped.
std::string recognition_url(std::string_view url, RecognizerKind kind);

}  // namespace ulo::asr
