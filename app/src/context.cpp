// Builds the application context from the compiled-in configuration.
#include "app/context.h"

#include <utility>

// Fills the context with fixed values and the rules from access_rules. The version is written
// once, in app_config, and build_app_context reads it back for the package, so the configuration
// has to be set first. The asset provider is moved in and may be null.
extern "C" const unsigned char quarn_default_window_icon[];

namespace app {

AppConfig app_config() {
  AppConfig config;
  config.product_name = "Quarn5";
  config.version = "5.0.6985";
  config.identifier = "app.quarn.q";
  config.frontend_dist = "../dist";
  config.bundle_icons = {"icons/32x32.png",   "icons/128x128.png", "icons/256x256.png",
                         "icons/512x512.png", "icons/icon.icns",   "icons/icon.ico"};
  config.fs_require_literal_leading_dot = false;
  config.global_script_interface = true;
  // Fields not set below keep the defaults of WindowConfig, such as centred, resizable and
  // visible.
  WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Quarn 5";
  main.width = 1280;
  main.height = 860;
  main.min_width = 1024;
  main.min_height = 700;
  config.windows.push_back(std::move(main));
  return config;
}

AppContext build_app_context(std::unique_ptr<EmbeddedAssetProvider> assets) {
  AppContext context;
  context.config = app_config();
  context.package = PackageInfo{"quarn-host", context.config.version};
  // The array is declared without a size, so the length is spelled out: 32 * 32 pixels of 4 bytes
  // make 4096. The span refers to the linked bytes and copies nothing.
  context.default_window_icon = Icon{32, 32, std::span<const std::uint8_t>(quarn_default_window_icon, 32 * 32 * 4)};
  context.access = access_rules();
  context.assets = std::move(assets);
  return context;
}

}  // namespace app
