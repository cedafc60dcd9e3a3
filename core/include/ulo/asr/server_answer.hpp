#pragma once
// Reading a recognition server's answer: the recognised `text` of a JSON
// body, or a short description of why there is none, fit for a log line and
// an error message (the server's own error text, the title of an HTML error
// page, the start of any other body).

#include <expected>
#include <string>
#include <string_view>

namespace ulo::asr {

struct ServerAnswer {
  long status = 0;
  std::string_view body;
};

std::expected<std::string, std::string> recognised_text(const ServerAnswer& answer);

}  // namespace ulo::asr
