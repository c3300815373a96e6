// The application context: the configuration the shell is built from,
// compiled into the program. Identity, the one configured window, the icons,
// the plugin settings, the access rules with their scopes and the embedded
// asset table.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/access_rules.h"
#include "app/embedded_assets.h"

namespace app {

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centered = true;
  bool drag_drop_enabled = false;
  bool devtools = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorated = true;
  bool visible = true;
  bool focused = true;
  bool create_at_start = true;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  bool fs_require_literal_leading_dot = false;
  bool global_script_interface = true;
  std::vector<WindowConfig> windows;
};

struct PackageInfo {
  std::string name;
  std::string version;
};

struct Icon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  Icon default_window_icon;
  AccessRules access;
  std::unique_ptr<EmbeddedAssetProvider> assets;
};

// The maker's domain, used by the address scopes and the web service.
inline constexpr std::string_view kMakerDomain = "quarn.app";

AppConfig app_config();

// Builds the whole context; takes over the asset provider.
AppContext build_app_context(std::unique_ptr<EmbeddedAssetProvider> assets);

}  // namespace app
