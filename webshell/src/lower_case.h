// Lower-case copies of names the shell compares without regard to case:
// schemes, hosts, header names, key names.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace webshell {

inline std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace webshell
