// A page's message as a compromised or buggy page may post it: either a call
// with a positive id, a command name and object arguments, or a refusal whose
// text can be logged and sent back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "desktop/page_call.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto call = ulo::app::parse_page_call(std::string(reinterpret_cast<const char*>(data), size));
  if (!call) {
    require(call.error().id >= 0, "refusal id");
    require_valid_utf8(call.error().message, "refusal message");
    return 0;
  }
  require(call->id > 0, "call id");
  require(call->args.is_object(), "call arguments");
  require_valid_utf8(call->command, "command name");
  return 0;
}
