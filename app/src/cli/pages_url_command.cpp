#include "cli/pages_url_command.hpp"

#include <iostream>

#include "bridge/page_links.hpp"
#include "cli/bridge_client.hpp"
#include "config/paths.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/platform/opener.hpp"

namespace ulo::app {
namespace {

constexpr int exit_not_opened = 1;
constexpr int exit_unavailable = 2;

// The browser gets a private file that forwards to the link: a link given on
// its command line would show the token to every user of the machine (the
// process list).
std::expected<void, std::string> open_in_browser(const std::string& link) {
  const auto paths = resolve_app_paths();
  if (!paths) return std::unexpected(paths.error());
  const auto file = paths->cache_dir / "pages-link.html";
  const std::string page = "<!doctype html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0;url=" +
                           link + "\"><title>Aurelo</title><a href=\"" + link + "\">Aurelo</a>\n";
  if (auto written = write_file_atomically(file, page, 0600); !written) return written;
  return platform::open_url(file.string());
}

}  // namespace

int run_pages_url(const PagesUrlOptions& options) {
  const auto instance = find_running_instance();
  if (!instance) {
    std::cerr << "ulo-voice pages-url: " << instance.error() << '\n';
    return exit_unavailable;
  }
  const auto address = page_address(static_cast<std::uint16_t>(instance->port), options.page);
  if (!address) {
    std::cerr << "ulo-voice pages-url: no page `" << options.page << "`; the pages are " << page_labels() << '\n';
    return exit_unavailable;
  }
  // bridge.json outlives a crashed instance: only an answer proves one runs
  // (and that the token, which goes into the link, is the bridge's own).
  const auto answer = call_running_instance("ping", "{}", std::chrono::seconds(5));
  if (!answer || answer->status != 200) {
    std::cerr << "ulo-voice pages-url: "
              << (answer ? "the page bridge refused the call (HTTP " + std::to_string(answer->status) + ")"
                         : answer.error())
              << '\n';
    return exit_unavailable;
  }
  const auto link = with_token(*address, instance->token);
  std::cout << link << '\n';
  if (!options.open) return EXIT_SUCCESS;
  if (auto opened = open_in_browser(link); !opened) {
    std::cerr << "ulo-voice pages-url: cannot open the browser: " << opened.error() << '\n';
    return exit_not_opened;
  }
  return EXIT_SUCCESS;
}

}  // namespace ulo::app
