#pragma once
// The keyboards among the kernel's event devices (/dev/input/event*), which
// members of the `input` group may read.

#include <filesystem>
#include <optional>
#include <vector>

namespace ulo::platform::wayland {

// The device at `node`, opened non-blocking, when it is a keyboard this
// process may read.
std::optional<int> open_keyboard(const std::filesystem::path& node);

// Whether this process may read the keyboards of `directory`: one of its
// event devices opens (a keyboard, or a mouse or power button while no
// keyboard is plugged in or awake: the keyboards that come are read then).
bool keyboards_readable(const std::filesystem::path& directory = "/dev/input");

}  // namespace ulo::platform::wayland
