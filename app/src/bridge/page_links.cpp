/*
 * Builds the pages' browser addresses from the table of application windows, which also gives the
 * list of known labels.
 */
#include "bridge/page_links.hpp"

#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

// window.page must begin with a slash, as nothing else separates it from the port.
std::optional<std::string> page_address(std::uint16_t port, std::string_view label) {
  for (const auto& window : platform::application_windows()) {
    if (window.label == label) {
      return "http://127.0.0.1:" + std::to_string(port) + window.page + "?window=" + window.label;
    }
  }
  return std::nullopt;
}

std::string with_token(const std::string& address, std::string_view token) {
  return address + "#token=" + std::string(token);
}

std::string page_labels() {
  std::string labels;
  for (const auto& window : platform::application_windows()) {
    labels += (labels.empty() ? "" : ", ") + window.label;
  }
  return labels;
}

}  // namespace ulo::app
