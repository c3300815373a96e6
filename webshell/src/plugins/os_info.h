// What the OS plugin answers about the system, read from the system (uname,
// /etc/os-release, the locale variables) by small functions that tests can
// feed by hand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webshell::os_info {

// The processor family as programs name it ("x86_64", "aarch64", "arm",
// "x86", ...) from uname's machine name.
std::string arch_name(std::string_view machine);

// The BCP 47 tag of a POSIX locale name ("de_DE.UTF-8@euro" -> "de-DE");
// nothing for "C", "POSIX" and empty names.
std::optional<std::string> language_tag(std::string_view locale);

// The user's locale from LC_ALL, LC_MESSAGES and LANG (the first set), as a tag.
std::optional<std::string> user_locale();

// The VERSION_ID of an os-release text, unquoted; nothing when it has none.
std::optional<std::string> os_release_version(std::string_view text);

// The system's version: VERSION_ID of /etc/os-release, else the kernel release.
std::string system_version();

// uname's machine name.
std::string machine();

}  // namespace webshell::os_info
