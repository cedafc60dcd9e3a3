/*
 * Writes an autostart desktop entry for a program path, escaping the path in two layers: first as
 * a quoted command argument, then as a string value.
 */
#include "ulo/platform/desktop_entry.hpp"

namespace ulo::platform {
namespace {

constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";

}  // namespace

std::expected<std::string, std::string> exec_argument(std::string_view argument) {
  std::string quoted;
  // An empty argument must be written as "" or it would disappear from the command line.
  bool needs_quotes = argument.empty();
  for (const char c : argument) {
    // The cast keeps UTF-8 bytes above 0x7f, negative where char is signed, from passing as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return std::unexpected("a control character cannot appear in a desktop entry: " + std::string(argument));
    }
    if (reserved.find(c) != std::string_view::npos) needs_quotes = true;
    // Inside quotes, these four take a backslash; the launcher expands % codes.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  if (needs_quotes) quoted = '"' + quoted + '"';
  // The key's value is itself a string with backslash escapes.
  std::string value;
  // For example a$b becomes "a\$b" above and "a\\$b" here.
  for (const char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::expected<std::string, std::string> autostart_entry(const std::filesystem::path& program) {
  auto exec = exec_argument(program.string());
  if (!exec) return exec;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Aurelo\n"
         "Comment=Dictée vocale\n"
         "Exec=" + *exec + "\n"
         "Icon=" + std::string(desktop_id) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace ulo::platform
