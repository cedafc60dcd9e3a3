#pragma once
// The built pages compiled into the binary (source generated at build time).

#include <span>
#include <string_view>

namespace ulo::app {

struct EmbeddedAsset {
  std::string_view path;
  std::string_view content_type;
  std::string_view body;
};

std::span<const EmbeddedAsset> embedded_page_assets();

}  // namespace ulo::app
