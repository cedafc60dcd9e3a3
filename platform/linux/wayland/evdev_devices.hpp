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

// Every keyboard device this process may read, opened non-blocking; the
// caller closes them.
std::vector<int> open_keyboards();

// Whether at least one keyboard device is readable.
bool keyboards_readable();

}  // namespace ulo::platform::wayland
