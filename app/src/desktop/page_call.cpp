/*
 * Turns the text a page posts into a PageCall, or into an error that says whether a reply is
 * possible. The id is checked before the command and the arguments, so that every later error can
 * carry it back to the page.
 */
#include "desktop/page_call.hpp"

#include "ulo/json_text.hpp"

namespace ulo::app {

std::expected<PageCall, PageCallError> parse_page_call(const std::string& message) {
  const auto parsed = parse_json(message);
  if (!parsed || !parsed->is_object()) return std::unexpected(PageCallError{0, "page message is not a JSON object"});
  const auto id = parsed->find("id");
  // 7 is accepted, while 0, -1, 7.0 and "7" are refused. Zero has to be refused because
  // PageCallError uses it for "no reply possible".
  if (id == parsed->end() || !id->is_number_integer() || id->get<std::int64_t>() <= 0) {
    return std::unexpected(PageCallError{0, "page message has no positive integer id"});
  }
  const std::int64_t call_id = id->get<std::int64_t>();
  const auto command = parsed->find("command");
  if (command == parsed->end() || !command->is_string()) {
    return std::unexpected(PageCallError{call_id, "page message has no command name"});
  }
  const auto args = parsed->find("args");
  if (args != parsed->end() && !args->is_object()) {
    return std::unexpected(PageCallError{call_id, "command `" + command->get<std::string>() +
                                                      "`: the arguments must be a JSON object"});
  }
  // Missing args become an empty object, so handlers always see an object; an explicit null was
  // refused above.
  return PageCall{call_id, command->get<std::string>(), args == parsed->end() ? nlohmann::json::object() : *args};
}

}  // namespace ulo::app
