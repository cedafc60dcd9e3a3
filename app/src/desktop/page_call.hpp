#pragma once
// A page's call as the web view hands it over: {"id","command","args"} as
// text, from a page that may send anything.

#include <cstdint>
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace ulo::app {

struct PageCall {
  std::int64_t id = 0;
  std::string command;
  nlohmann::json args;
};

// The call in a page's message. A message without a usable id cannot be
// answered: error without id. A bad command or arguments: the id and the
// rejection to send back.
struct PageCallError {
  std::int64_t id = 0;  // 0: no reply possible
  std::string message;
};
std::expected<PageCall, PageCallError> parse_page_call(const std::string& message);

}  // namespace ulo::app
