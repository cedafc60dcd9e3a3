#pragma once
// The pages served to windows and browsers.

#include <optional>
#include <string_view>

namespace ulo::app {

struct PageAsset {
  std::string_view content_type;
  std::string_view body;
};

// The asset at `path` ("/index.html", ...), or nothing.
std::optional<PageAsset> find_page_asset(std::string_view path);

}  // namespace ulo::app
