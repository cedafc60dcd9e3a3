#pragma once

#include <string>

namespace ulo::app {

// `ulo-voice pages-url [PAGE] [--open]`
struct PagesUrlOptions {
  std::string page = "settings";
  bool open = false;  // also open the link in the browser
};

// Prints the link to a page of the running instance with its access token
// (for the user who asks, never in the log). Exit 0, 1 when the browser
// cannot be opened, 2 when no instance answers or the page is unknown.
int run_pages_url(const PagesUrlOptions& options);

}  // namespace ulo::app
