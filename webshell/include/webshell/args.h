// Taking a command's named arguments from its body: each argument by its
// exact key, in the order the command names them. The first argument that
// cannot be taken decides the error; later ones are not examined.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webshell/invoke.h"

namespace webshell {

class ArgReader {
 public:
  explicit ArgReader(const Invoke& call) : call_(call) {}

  // Required arguments.
  ArgReader& text(std::string_view key, std::string& out);
  ArgReader& number(std::string_view key, double& out);
  ArgReader& integer(std::string_view key, std::int64_t& out);
  ArgReader& boolean(std::string_view key, bool& out);
  // Any JSON value, null included; only a missing member fails.
  ArgReader& value(std::string_view key, Json& out);

  // Optional arguments: a missing member or null leaves `out` empty.
  ArgReader& optional_text(std::string_view key, std::optional<std::string>& out);
  ArgReader& optional_number(std::string_view key, std::optional<double>& out);
  ArgReader& optional_boolean(std::string_view key, std::optional<bool>& out);
  ArgReader& optional_value(std::string_view key, std::optional<Json>& out);

  bool ok() const { return error_.empty(); }
  // The argument error: names the command and the key and says what was wrong.
  const std::string& error() const { return error_; }

 private:
  enum class Need { required, optional };
  // The member for `key`, or nothing (with the error set when it is required
  // or the body is raw).
  const Json* member(std::string_view key, Need need);
  void wrong_type(std::string_view key, const Json& value, std::string_view expected);

  const Invoke& call_;
  std::string error_;
};

}  // namespace webshell
