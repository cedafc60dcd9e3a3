#include "bridge/pages.hpp"

#include "bridge/embedded_pages.hpp"

namespace ulo::app {

std::optional<PageAsset> find_page_asset(std::string_view path) {
  for (const auto& asset : embedded_page_assets()) {
    if (asset.path == path) return PageAsset{asset.content_type, asset.body};
  }
  return std::nullopt;
}

}  // namespace ulo::app
