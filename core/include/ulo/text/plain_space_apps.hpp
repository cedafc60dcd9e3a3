#pragma once
// Applications whose text is read by a machine: terminals and code editors.
// A narrow no-break space there breaks a shell command or a line of code,
// so they get plain spaces whatever the typography setting says.

#include <string_view>

namespace ulo::text {

// `app_id` is the focused application's identifier, as the application
// profiles match it: a macOS bundle identifier, a desktop-file id or an X
// window class (compared without regard to ASCII case).
bool wants_plain_spaces(std::string_view app_id);

}  // namespace ulo::text
