#pragma once
// The text conversions the X clipboard and key synthesis need.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::platform::x11 {

// Code points of a UTF-8 text; nullopt when it is not valid UTF-8.
std::optional<std::vector<char32_t>> decode_utf8(std::string_view text);
// The ISO 8859-1 form X's STRING type uses; nullopt when a character has none.
std::optional<std::string> utf8_to_latin1(std::string_view text);
std::string latin1_to_utf8(std::string_view text);

}  // namespace ulo::platform::x11
