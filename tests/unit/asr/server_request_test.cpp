/*
 * Checks the pieces of a recognition request in the order they are put together: samples become a
 * WAV file, the settings and that file become form fields, the fields become a multipart body, and
 * the address gets the path of the server kind. WAV and multipart output are compared byte for
 * byte, because other programs parse them. The reader wav_samples is tested against the writer's
 * own output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulo/asr/server_request.hpp"
#include "ulo/asr/wav.hpp"

namespace ulo::asr {
namespace {

TEST(WavFile, IsSixteenKilohertzMonoPcmLittleEndian) {
  const std::vector<std::int16_t> samples{1, -2, 0x1234};
  const auto wav = wav_file(samples);
  // Three samples make 6 data bytes, so the RIFF size is 36 + 6 = 42 (0x2a). The format chunk
  // holds 16 bytes: PCM, one channel, 16'000 Hz (0x3e80), 32'000 bytes per second (0x7d00), 2
  // bytes per frame and 16 bits. The explicit lengths matter: without them a string would end at
  // its first zero byte.
  const std::string expected_header =
      std::string("RIFF") + std::string("\x2a\x00\x00\x00", 4) + "WAVEfmt " + std::string("\x10\x00\x00\x00", 4) +
      std::string("\x01\x00\x01\x00", 4) + std::string("\x80\x3e\x00\x00", 4) + std::string("\x00\x7d\x00\x00", 4) +
      std::string("\x02\x00\x10\x00", 4) + "data" + std::string("\x06\x00\x00\x00", 4);
  EXPECT_EQ(wav, expected_header + std::string("\x01\x00\xfe\xff\x34\x12", 6));
}

TEST(WavFile, ReadsBackOnlyItsOwnLayout) {
  const std::vector<std::int16_t> samples{0, 32767, -32768, -1, 7};
  auto wav = wav_file(samples);
  EXPECT_EQ(wav_samples(wav), samples);
  // No samples is a valid file and gives an empty vector, not a failure.
  EXPECT_EQ(wav_samples(wav_file({})), std::vector<std::int16_t>{});
  EXPECT_FALSE(wav_samples(wav.substr(0, wav.size() - 1)));  // half a sample
  // 40 bytes is less than the 44-byte header.
  EXPECT_FALSE(wav_samples(wav.substr(0, 40)));
  // Offset 22 is the low byte of the channel count.
  wav[22] = 2;  // two channels
  EXPECT_FALSE(wav_samples(wav));
}

// Only a field with a file name and type gets those attributes. Each header block ends with an
// empty line, each value with CRLF, and the final boundary carries two extra hyphens; a parser
// relies on all of these to find the parts.
TEST(MultipartBody, ClosesEveryPartAndTheBody) {
  const std::vector<FormField> fields{{"file", "RIFF..", "audio.wav", "audio/wav"}, {"temperature", "0", {}, {}}};
  const auto built = multipart_body(fields, "b0undary");
  ASSERT_TRUE(built);
  EXPECT_EQ(built->content_type, "multipart/form-data; boundary=b0undary");
  EXPECT_EQ(built->body,
            "--b0undary\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
            "Content-Type: audio/wav\r\n"
            "\r\n"
            "RIFF..\r\n"
            "--b0undary\r\n"
            "Content-Disposition: form-data; name=\"temperature\"\r\n"
            "\r\n"
            "0\r\n"
            "--b0undary--\r\n");
}

// A value containing the delimiter would be split by the receiver, so no body is built.
TEST(MultipartBody, RefusesABoundaryFoundInAValue) {
  const std::vector<FormField> fields{{"prompt", "a --b0undary b", {}, {}}};
  EXPECT_FALSE(multipart_body(fields, "b0undary"));
}

struct FieldsCase {
  std::string name;
  RecognitionForm form;
  std::vector<std::string> expected;  // "name=value", the file as "file=<wav>"
};

class RecognitionFields : public testing::TestWithParam<FieldsCase> {};

TEST_P(RecognitionFields, FollowTheServerKindAndTheSettings) {
  std::vector<std::string> got;
  // The file content is a short placeholder, which lets the whole request be compared as readable
  // strings, order included.
  for (const auto& field : recognition_fields(GetParam().form, "<wav>")) got.push_back(field.name + "=" + field.value);
  EXPECT_EQ(got, GetParam().expected);
}

// Both kinds normalise the language, "fr-FR" to "fr" and "EN" to "en". A field is left out when
// its setting says nothing: an empty prompt, an absent or automatic language, a context of 0. The
// model goes only to the openai kind; audio_ctx, best_of and token_timestamps only to whispercpp.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RecognitionFields,
    testing::Values(
        FieldsCase{"WhisperCppIgnoresTheModelAndDecodesAsHere",
                   {RecognizerKind::whispercpp, "large-v3", "fr-FR", "Notes de dictée mentionnant Figma.", 512},
                   {"file=<wav>", "language=fr", "prompt=Notes de dictée mentionnant Figma.", "temperature=0",
                    "response_format=json", "audio_ctx=512", "best_of=1", "token_timestamps=false"}},
        FieldsCase{"OpenAiNamesTheModelAndNothingOfWhisperCpp",
                   {RecognizerKind::openai, "whisper-1", "EN", "", 512},
                   {"file=<wav>", "model=whisper-1", "language=en", "temperature=0", "response_format=json"}},
        FieldsCase{"AutomaticLanguageAndFullContextSendNone",
                   {RecognizerKind::whispercpp, "", "auto", "", 0},
                   {"file=<wav>", "temperature=0", "response_format=json", "best_of=1", "token_timestamps=false"}},
        FieldsCase{"NoLanguageSendsNone",
                   {RecognizerKind::openai, "m", std::nullopt, ""},
                   {"file=<wav>", "model=m", "temperature=0", "response_format=json"}}),
    [](const auto& info) { return info.param.name; });

// Trailing slashes, one or several, are removed before the path is added, while a path already in
// the address, such as /asr, is kept.
TEST(RecognitionUrl, AppendsTheKindsPathOnce) {
  EXPECT_EQ(recognition_url("http://127.0.0.1:8080", RecognizerKind::whispercpp), "http://127.0.0.1:8080/inference");
  EXPECT_EQ(recognition_url("https://api.example/v1/", RecognizerKind::openai),
            "https://api.example/v1/audio/transcriptions");
  EXPECT_EQ(recognition_url("http://gpu.lan:9000/asr//", RecognizerKind::whispercpp), "http://gpu.lan:9000/asr/inference");
}

}  // namespace
}  // namespace ulo::asr
