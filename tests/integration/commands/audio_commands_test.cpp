#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "pulse_server.hpp"
#include "file_audio_host.hpp"
#include "startup/command_wiring.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;
using platform::VirtualInput;

VirtualInput named(std::string name, bool readable = true) {
  VirtualInput device;
  device.name = std::move(name);
  device.config = {1, 16'000, platform::SampleFormat::F32};
  if (!readable) device.name_error = "name unavailable";
  return device;
}

struct DevicesCase {
  const char* name;
  std::vector<VirtualInput> devices;
  std::optional<std::size_t> default_device;
  std::optional<std::string> list_error;
  json listed;  // the list, or the error object
  json default_name;
};

class AudioCommands : public ::testing::TestWithParam<DevicesCase> {};

TEST_P(AudioCommands, AnswerFromTheAudioHost) {
  const auto& c = GetParam();
  testing_support::AppFixture fixture;
  fixture.state().platform.audio =
      std::make_shared<platform::FileAudioHost>(c.devices, c.default_device, c.list_error);
  const auto router = build_command_table(fixture.state());

  const auto listed = router.invoke("list_input_devices", json::object()).value();
  EXPECT_EQ(listed ? json(listed.value()) : json(listed.error().to_json()), c.listed);
  const auto default_name = router.invoke("default_input_device", json::object()).value();
  ASSERT_TRUE(default_name.has_value());
  EXPECT_EQ(json(default_name.value()), c.default_name);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, AudioCommands,
    ::testing::Values(
        DevicesCase{"two_devices", {named("Built-in Microphone"), named("USB Mic")}, 1, std::nullopt,
                    json{"Built-in Microphone", "USB Mic"}, "USB Mic"},
        DevicesCase{"unreadable_names_left_out", {named("A"), named("B", false), named("C")}, 1, std::nullopt,
                    json{"A", "C"}, nullptr},
        DevicesCase{"no_devices", {}, std::nullopt, std::nullopt, json::array(), nullptr},
        DevicesCase{"listing_fails", {named("A")}, 0, "device bus gone",
                    json{{"code", "audio"}, {"message", "audio device error: cannot list input devices: device bus gone"}},
                    "A"}),
    [](const auto& info) { return std::string(info.param.name); });

// With a real audio server, the commands answer from PortAudio: ALSA's
// default device (routed to the server) is listed and is the default.
TEST(AudioCommandsOnPulse, ListTheServersDefaultDevice) {
  if (test::run_program({"pulseaudio", "--version"}) != 0) GTEST_SKIP() << "pulseaudio is not installed here";
  test::PulseServer server;
  if (!server.error().empty()) GTEST_SKIP() << "no audio server can run here: " << server.error();
  testing_support::AppFixture fixture;
  const auto router = build_command_table(fixture.state());
  const auto listed = router.invoke("list_input_devices", json::object()).value();
  ASSERT_TRUE(listed.has_value()) << listed.error().message();
  const auto default_name = router.invoke("default_input_device", json::object()).value();
  ASSERT_TRUE(default_name.has_value());
  ASSERT_TRUE(default_name->is_string());
  EXPECT_NE(std::find(listed->begin(), listed->end(), *default_name), listed->end()) << listed->dump();
}

}  // namespace
}  // namespace ulo::app
