// The keyboard device reader follows keyboards as they come and go, on a
// directory of named pipes standing in for /dev/input (the reader's opener
// is given; the real one also checks that a node is a keyboard).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "evdev_devices.hpp"
#include "evdev_reader.hpp"
#include "temp_dir.hpp"

namespace ulo::platform::wayland {
namespace {

using namespace std::chrono_literals;

std::optional<int> open_pipe(const std::filesystem::path& node) {
  const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  return fd >= 0 ? std::optional(fd) : std::nullopt;
}

// A key record: its code, and 1 pressed, 0 released.
using Key = std::pair<std::uint16_t, std::int32_t>;

// The key records received, in order.
class ReceivedKeys {
 public:
  void add(std::span<const input_event> events) {
    std::lock_guard lock(mutex_);
    for (const auto& event : events) {
      if (event.type == EV_KEY) codes_.emplace_back(event.code, event.value);
    }
    changed_.notify_all();
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return codes_.size() >= count; });
  }
  std::vector<Key> codes() {
    std::lock_guard lock(mutex_);
    return codes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Key> codes_;
};

// A pipe node with a writer, as a keyboard that sends what it is told.
class FakeKeyboard {
 public:
  explicit FakeKeyboard(const std::filesystem::path& node) : node_(node) { EXPECT_EQ(mkfifo(node.c_str(), 0600), 0); }
  ~FakeKeyboard() { unplug(); }
  // Opened once the reader holds the read end.
  void press(std::uint16_t key) { send({{{}, EV_KEY, key, 1}, {{}, EV_SYN, SYN_REPORT, 0}}); }
  void send(const std::vector<input_event>& events) {
    if (writer_ < 0) writer_ = open(node_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer_, 0) << node_;
    const auto bytes = static_cast<ssize_t>(events.size() * sizeof(input_event));
    ASSERT_EQ(write(writer_, events.data(), static_cast<std::size_t>(bytes)), bytes);
  }
  void unplug() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }

 private:
  std::filesystem::path node_;
  int writer_ = -1;
};

bool wait_for_devices(const EvdevReader& reader, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (reader.device_count() != count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(EvdevReader, ReadsKeyboardsPluggedInLaterAndDropsThoseThatGo) {
  testing_support::TempDir dir("input");
  FakeKeyboard first(dir / "event0");
  std::ofstream(dir / "mouse0") << "";  // not an event node
  ReceivedKeys received;
  EvdevReader reader(dir.path(), open_pipe, [&](std::span<const input_event> events) { received.add(events); });
  ASSERT_EQ(reader.device_count(), 1u);
  first.press(KEY_A);
  ASSERT_TRUE(received.wait_for(1));

  FakeKeyboard second(dir / "event1");
  ASSERT_TRUE(wait_for_devices(reader, 2)) << "a keyboard plugged in after start";
  second.press(KEY_B);
  ASSERT_TRUE(received.wait_for(2));

  first.unplug();  // the node now answers with a hang-up only
  ASSERT_TRUE(wait_for_devices(reader, 1)) << "a keyboard that went away";
  std::filesystem::remove(dir / "event1");
  ASSERT_TRUE(wait_for_devices(reader, 0)) << "a node removed";

  FakeKeyboard again(dir / "event1");  // the same name for the next device
  ASSERT_TRUE(wait_for_devices(reader, 1));
  again.press(KEY_C);
  ASSERT_TRUE(received.wait_for(5));
  // A keyboard that goes releases what it held: no hold outlives it.
  EXPECT_EQ(received.codes(), (std::vector<Key>{{KEY_A, 1}, {KEY_B, 1}, {KEY_A, 0}, {KEY_B, 0}, {KEY_C, 1}}));
}

// Events the kernel dropped (its buffer full) leave the held keys unknown:
// the rest of that report is skipped and what the device no longer holds
// (all of it, for a device that cannot say) is released.
TEST(EvdevReader, DroppedEventsReleaseTheKeysNoLongerHeld) {
  testing_support::TempDir dir("input");
  FakeKeyboard keyboard(dir / "event0");
  ReceivedKeys received;
  EvdevReader reader(dir.path(), open_pipe, [&](std::span<const input_event> events) { received.add(events); });
  keyboard.press(KEY_RIGHTALT);
  ASSERT_TRUE(received.wait_for(1));
  keyboard.send({{{}, EV_SYN, SYN_DROPPED, 0}, {{}, EV_KEY, KEY_Q, 1}, {{}, EV_SYN, SYN_REPORT, 0}});
  ASSERT_TRUE(received.wait_for(2));
  keyboard.press(KEY_W);
  ASSERT_TRUE(received.wait_for(3));
  EXPECT_EQ(received.codes(), (std::vector<Key>{{KEY_RIGHTALT, 1}, {KEY_RIGHTALT, 0}, {KEY_W, 1}}));
  EXPECT_EQ(reader.device_count(), 1u);
}

TEST(EvdevReader, OnlyKeyboardsAreOpened) {
  testing_support::TempDir dir("input");
  std::ofstream(dir / "event0") << "not a device";
  EXPECT_EQ(open_keyboard(dir / "event0"), std::nullopt);
  EXPECT_EQ(open_keyboard(dir / "event9"), std::nullopt);
}

// No keyboard at start (asleep, not plugged in yet) is no refusal: any event
// device that opens says the keyboards to come can be read.
TEST(EvdevReader, ReadableDevicesWithoutAKeyboardStillCount) {
  testing_support::TempDir dir("input");
  EXPECT_FALSE(keyboards_readable(dir.path()));
  std::ofstream(dir / "mouse0") << "";
  EXPECT_FALSE(keyboards_readable(dir.path()));
  std::ofstream(dir / "event4") << "a power button";
  EXPECT_TRUE(keyboards_readable(dir.path()));
}

}  // namespace
}  // namespace ulo::platform::wayland
