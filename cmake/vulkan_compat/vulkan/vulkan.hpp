// Vulkan-Hpp as installed, plus the types of VK_EXT_layer_settings when the
// installed headers predate it (Debian 12 ships 1.3.239; the extension came
// with 1.3.261). ggml's Vulkan back end always chains that structure into its
// instance creation, and only names the validation layer's setting, so a
// layout-compatible declaration is all it needs: drivers and the loader skip
// structures they do not know. Only the cached ggml build sees this folder.
#pragma once

#include_next <vulkan/vulkan.hpp>

#ifndef VK_EXT_LAYER_SETTINGS_EXTENSION_NAME

#include <cstdint>
#include <vector>

namespace vk {

enum class LayerSettingTypeEXT : std::int32_t {
  eBool32 = 0,
  eInt32 = 1,
  eInt64 = 2,
  eUint32 = 3,
  eUint64 = 4,
  eFloat32 = 5,
  eFloat64 = 6,
  eString = 7,
};

struct LayerSettingEXT {
  const char* pLayerName = nullptr;
  const char* pSettingName = nullptr;
  LayerSettingTypeEXT type = LayerSettingTypeEXT::eBool32;
  std::uint32_t valueCount = 0;
  const void* pValues = nullptr;
};

struct LayerSettingsCreateInfoEXT {
  explicit LayerSettingsCreateInfoEXT(const std::vector<LayerSettingEXT>& settings)
      : settingCount(static_cast<std::uint32_t>(settings.size())), pSettings(settings.data()) {}

  // VK_STRUCTURE_TYPE_LAYER_SETTINGS_CREATE_INFO_EXT
  VkStructureType sType = static_cast<VkStructureType>(1000496000);
  const void* pNext = nullptr;
  std::uint32_t settingCount = 0;
  const LayerSettingEXT* pSettings = nullptr;
};

}  // namespace vk

#endif
