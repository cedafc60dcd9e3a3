#pragma once
// A shortcut in the form the desktop portal suggests keys to the desktop
// with (the XDG shortcuts form: "CTRL+ALT+d", "LOGO+F13").

#include <optional>
#include <string>

#include "ulo/shortcut.hpp"

namespace ulo::platform::portal {

// The trigger for `shortcut`, or none when that form cannot write it (a key
// it has no name for). Keys are named as a US layout labels them, a lone
// modifier by its key symbol ("Alt_R"): the desktop shows and may change them.
std::optional<std::string> preferred_trigger(const Shortcut& shortcut);

}  // namespace ulo::platform::portal
