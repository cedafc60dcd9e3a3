#pragma once
// The keyboards among the kernel's event devices (/dev/input/event*), which
// members of the `input` group may read.

#include <vector>

namespace ulo::platform::wayland {

// Every keyboard device this process may read, opened non-blocking; the
// caller closes them.
std::vector<int> open_keyboards();

// Whether at least one keyboard device is readable.
bool keyboards_readable();

}  // namespace ulo::platform::wayland
