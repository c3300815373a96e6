// The application's own page origin.
#pragma once

#include <string>
#include <string_view>

namespace webshell {

// The scheme and origin of the application's own pages.
inline constexpr std::string_view kAppScheme = "quarn";
inline constexpr std::string_view kAppOrigin = "quarn://localhost";

// Whether an address is a page of the application's own origin.
bool is_app_page(std::string_view url);

}  // namespace webshell
