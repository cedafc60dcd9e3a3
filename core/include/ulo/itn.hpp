#pragma once
// Inverse text normalisation of a French transcript: amounts, percentages,
// years, dictated e-mail addresses and web domains, "arobase" and ten-digit
// telephone numbers become written form; everything else is copied as is.

#include <string>
#include <string_view>

namespace ulo::itn {

// Never fails. Ill-formed UTF-8 in `text` comes out as U+FFFD.
std::string normalize(std::string_view text);

}  // namespace ulo::itn
