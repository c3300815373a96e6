// Facts about the system for the OS plugin.
#include "os_info.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace webshell::os_info {

// Turns raw system text into the short values the OS commands answer with. The parsers take their
// text as an argument, while thin readers fetch the environment, the os-release file or uname. A
// value that can't be found comes back as an empty optional or an empty string, not as an error,
// and a machine name with no alias here passes through unchanged.
std::string arch_name(std::string_view machine) {
  if (machine == "amd64") return "x86_64";
  if (machine == "arm64") return "aarch64";
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return "x86";
  if (machine.starts_with("armv")) return "arm";
  return std::string(machine);
}

std::optional<std::string> language_tag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  // Tested after the cut, so "C.UTF-8" also gives no tag.
  if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
  std::string tag(locale);
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

std::optional<std::string> user_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable ends the search even if it has no tag: LC_ALL=C with LANG=de_DE
    // gives nothing.
    if (value != nullptr && *value != '\0') return language_tag(value);
  }
  return std::nullopt;
}

std::optional<std::string> os_release_version(std::string_view text) {
  constexpr std::string_view key = "VERSION_ID=";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    // The size check keeps a lone quote from being taken as a pair.
    if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front())
      line = line.substr(1, line.size() - 2);
    if (line.empty()) return std::nullopt;
    return std::string(line);
  }
  return std::nullopt;
}

std::string system_version() {
  std::ifstream file("/etc/os-release");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // An unreadable file leaves the text empty, which leads to the kernel release below.
  if (auto version = os_release_version(text)) return *version;
  utsname names{};
  if (::uname(&names) != 0) return "";
  return names.release;
}

std::string machine() {
  utsname names{};
  if (::uname(&names) != 0) return "";
  return names.machine;
}

}  // namespace webshell::os_info
