/*
 * Checks how recognised_text reads an HTTP status and body: it yields either the transcript or a
 * description of what went wrong. The table runs through the body shapes a server may send, namely
 * JSON with text, JSON errors, HTML pages, plain text and nothing, under success and error
 * statuses. A separate test covers the shortening of long bodies.
 */
#include <gtest/gtest.h>

#include <string>

#include "ulo/asr/server_answer.hpp"

namespace ulo::asr {
namespace {

struct AnswerCase {
  std::string name;
  long status;
  std::string body;
  std::string text;   // expected text, when the answer has one
  std::string error;  // else the expected description
};

class ServerAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(ServerAnswers, GiveTheTextOrSayWhyNot) {
  const auto& param = GetParam();
  const auto got = recognised_text({param.status, param.body});
  // An empty error marks a row that must succeed; text cannot serve for this, since EmptyText is a
  // success with an empty transcript.
  if (param.error.empty()) {
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, param.text);
  } else {
    // The message dereferences got only when the assertion fails, that is when a text is present.
    // Past this line got is known to hold an error.
    ASSERT_FALSE(got) << *got;
    EXPECT_EQ(got.error(), param.error);
  }
}

// An error status leads with its code and standard phrase, or the code alone when it has none, as
// for 499. With status 200 the description starts with the problem itself. An error may be a
// string or an object whose message is quoted, and an HTML page is reduced to its title. The
// transcript loses its outer whitespace, and other keys such as usage are ignored.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ServerAnswers,
    testing::Values(
        AnswerCase{"WhisperCppText", 200, "{\"text\":\" Bonjour à tous.\\n\"}", "Bonjour à tous.", ""},
        AnswerCase{"OpenAiTextWithMore", 200, "{\"text\":\"Salut\",\"usage\":{\"seconds\":3}}", "Salut", ""},
        AnswerCase{"EmptyText", 200, "{\"text\":\"\"}", "", ""},
        AnswerCase{"WhisperCppError", 400, "{\"error\":\"failed to read audio data\"}", "",
                   "HTTP 400 Bad Request: failed to read audio data"},
        AnswerCase{"OpenAiError", 401,
                   "{\"error\":{\"message\":\"Incorrect API key provided\",\"type\":\"invalid_request_error\"}}", "",
                   "HTTP 401 Unauthorized: Incorrect API key provided"},
        AnswerCase{"HtmlErrorPage", 502,
                   "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>", "",
                   "HTTP 502 Bad Gateway: HTML page «502 Bad Gateway»"},
        AnswerCase{"HtmlOnSuccess", 200, "<html><head><title>Sign in</title></head></html>", "",
                   "answer is an HTML page «Sign in»"},
        AnswerCase{"PlainTextError", 404, "File Not Found (/inference)", "",
                   "HTTP 404 Not Found: File Not Found (/inference)"},
        AnswerCase{"EmptyErrorBody", 503, "", "", "HTTP 503 Service Unavailable"},
        AnswerCase{"ErrorOnSuccessStatus", 200, "{\"error\":\"model not loaded\"}", "",
                   "server error: model not loaded"},
        AnswerCase{"NoText", 200, "{\"segments\":[]}", "", "answer without text: {\"segments\":[]}"},
        AnswerCase{"NotJson", 200, "Bonjour", "", "answer is not JSON: Bonjour"},
        AnswerCase{"UnusualStatus", 499, "{\"error\":\"client disconnected\"}", "",
                   "HTTP 499: client disconnected"}),
    [](const auto& info) { return info.param.name; });

// Of the 1000 bytes, 200 are quoted and an ellipsis marks the cut, which keeps a large error page
// from filling the description.
TEST(ServerAnswers, QuoteOnlyTheStartOfALongBody) {
  const std::string body(1000, 'x');
  const auto got = recognised_text({500, body});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "HTTP 500 Internal Server Error: " + std::string(200, 'x') + "…");
}

}  // namespace
}  // namespace ulo::asr
