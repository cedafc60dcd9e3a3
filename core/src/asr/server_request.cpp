/*
 * Builds the parts of an HTTP request to a speech recognition server: the form fields, their
 * multipart encoding and the address. recognition_fields chooses the fields for one kind of
 * server, multipart_body serialises them around a boundary that the caller supplies, and
 * recognition_url appends the path for the kind. Fields and path both depend on the kind, so one
 * request needs the same kind in both calls.
 */
#include "ulo/asr/server_request.hpp"

#include <fmt/format.h>

#include "ulo/asr/decoding.hpp"

namespace ulo::asr {

std::expected<MultipartBody, std::string> multipart_body(std::span<const FormField> fields,
                                                         std::string_view boundary) {
  const auto delimiter = fmt::format("--{}", boundary);
  std::string body;
  for (const auto& field : fields) {
    // A delimiter inside a value would end its part early, so the body is refused; the caller can
    // try again with another boundary.
    if (field.value.find(delimiter) != std::string::npos) {
      return std::unexpected(fmt::format("the boundary occurs in the field {}", field.name));
    }
    body += delimiter + "\r\n";
    body += fmt::format("Content-Disposition: form-data; name=\"{}\"", field.name);
    if (!field.filename.empty()) body += fmt::format("; filename=\"{}\"", field.filename);
    body += "\r\n";
    if (!field.content_type.empty()) body += fmt::format("Content-Type: {}\r\n", field.content_type);
    body += "\r\n";
    body += field.value;
    body += "\r\n";
  }
  // Two more dashes mark the end: with the boundary "X" parts open with "--X" and the body closes
  // with "--X--".
  body += delimiter + "--\r\n";
  return MultipartBody{fmt::format("multipart/form-data; boundary={}", boundary), std::move(body)};
}

std::vector<FormField> recognition_fields(const RecognitionForm& form, std::string wav) {
  std::vector<FormField> fields;
  fields.push_back({"file", std::move(wav), "audio.wav", "audio/wav"});
  if (form.kind == RecognizerKind::openai) fields.push_back({"model", form.model, {}, {}});
  if (form.language) {
    auto code = normalise_language(*form.language);
    // Without a language the server detects it.
    if (code != "auto") fields.push_back({"language", std::move(code), {}, {}});
  }
  if (!form.prompt.empty()) fields.push_back({"prompt", form.prompt, {}, {}});
  fields.push_back({"temperature", "0", {}, {}});
  fields.push_back({"response_format", "json", {}, {}});
  if (form.kind == RecognizerKind::whispercpp) {
    if (form.audio_ctx > 0) fields.push_back({"audio_ctx", std::to_string(form.audio_ctx), {}, {}});
    fields.push_back({"best_of", "1", {}, {}});
    fields.push_back({"token_timestamps", "false", {}, {}});
  }
  return fields;
}

std::string recognition_url(std::string_view url, RecognizerKind kind) {
  while (url.ends_with('/')) url.remove_suffix(1);
  // The slashes were stripped first, so a base ending in "/v1//" gives "/v1/audio/transcriptions"
  // without doubled separators.
  return fmt::format("{}{}", url, kind == RecognizerKind::openai ? "/audio/transcriptions" : "/inference");
}

}  // namespace ulo::asr
