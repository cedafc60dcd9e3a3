#pragma once
// French typography: a narrow no-break space (U+202F) before ; : ! ? and
// inside « », where a plain space or no space stood. Addresses (URLs and
// e-mail addresses), times (15:30), emoticons and marks at a line start are
// left alone; other spaces, such as those of amounts (25 %, 300 €), are not
// touched. A second pass changes nothing.

#include <string>
#include <string_view>

namespace ulo::french_typography {

// Never fails. Ill-formed UTF-8 comes out as U+FFFD.
std::string apply(std::string_view text);

}  // namespace ulo::french_typography
