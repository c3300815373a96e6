// Argument extraction with the window shell's argument error texts.
#include "webshell/args.h"

#include <cmath>

namespace webshell {

// Takes typed arguments out of a call's JSON body. Each getter asks member for the value, checks
// its type and returns the reader, so getters can be chained. Once ok() is false, member yields
// nothing, so later getters leave their outputs alone and the first error text survives. Callers
// therefore have to look at ok() before they use the outputs.
const Json* ArgReader::member(std::string_view key, Need need) {
  if (!ok()) return nullptr;
  const std::string name(key);
  const std::string prefix = "invalid args `" + name + "` for command `" + call_.command + "`: ";
  const Json* body = call_.body.json();
  // A raw byte payload is an error even for an optional key, since there is no object to look in.
  if (body == nullptr) {
    error_ = prefix + "command " + call_.command + " expected a value for key " + name +
             " but the call carried a raw byte payload";
    return nullptr;
  }
  if (body->is_object()) {
    auto it = body->find(name);
    if (it != body->end()) {
      // An optional null counts as absent. A required null is handed on, so text reports a wrong
      // type for it while value accepts it.
      if (need == Need::optional && it->is_null()) return nullptr;
      return &*it;
    }
  }
  if (need == Need::required) error_ = prefix + "command " + call_.command + " missing required key " + name;
  return nullptr;
}

void ArgReader::wrong_type(std::string_view key, const Json& value, std::string_view expected) {
  const std::string name(key);
  error_ = "invalid args `" + name + "` for command `" + call_.command + "`: invalid type: " +
           std::string(value.type_name()) + ", expected " + std::string(expected);
}

ArgReader& ArgReader::text(std::string_view key, std::string& out) {
  if (const Json* v = member(key, Need::required)) {
    if (v->is_string())
      out = v->get<std::string>();
    else
      wrong_type(key, *v, "a string");
  }
  return *this;
}

ArgReader& ArgReader::number(std::string_view key, double& out) {
  if (const Json* v = member(key, Need::required)) {
    // Integers count as numbers here, so 5 arrives as 5.0.
    if (v->is_number())
      out = v->get<double>();
    else
      wrong_type(key, *v, "a number");
  }
  return *this;
}

ArgReader& ArgReader::integer(std::string_view key, std::int64_t& out) {
  if (const Json* v = member(key, Need::required)) {
    if (v->is_number_integer()) {
      out = v->get<std::int64_t>();
    } else if (v->is_number_float() && std::trunc(v->get<double>()) == v->get<double>() &&
               std::fabs(v->get<double>()) < 9.0e15) {
      // A float is taken only when it is whole: 3.0 gives 3, while 3.5 goes to the type error. The
      // bound of 9.0e15 lies below 2^53, where doubles still hold every whole number exactly, and
      // keeps infinity and out-of-range values away from the cast.
      out = static_cast<std::int64_t>(v->get<double>());
    } else {
      wrong_type(key, *v, "an integer");
    }
  }
  return *this;
}

ArgReader& ArgReader::boolean(std::string_view key, bool& out) {
  if (const Json* v = member(key, Need::required)) {
    if (v->is_boolean())
      out = v->get<bool>();
    else
      wrong_type(key, *v, "a boolean");
  }
  return *this;
}

ArgReader& ArgReader::value(std::string_view key, Json& out) {
  if (const Json* v = member(key, Need::required)) out = *v;
  return *this;
}

// An absent key leaves out as it was, so a default set beforehand stays. A present value of the
// wrong type is still an error.
ArgReader& ArgReader::optional_text(std::string_view key, std::optional<std::string>& out) {
  if (const Json* v = member(key, Need::optional)) {
    if (v->is_string())
      out = v->get<std::string>();
    else
      wrong_type(key, *v, "a string");
  }
  return *this;
}

ArgReader& ArgReader::optional_number(std::string_view key, std::optional<double>& out) {
  if (const Json* v = member(key, Need::optional)) {
    if (v->is_number())
      out = v->get<double>();
    else
      wrong_type(key, *v, "a number");
  }
  return *this;
}

ArgReader& ArgReader::optional_boolean(std::string_view key, std::optional<bool>& out) {
  if (const Json* v = member(key, Need::optional)) {
    if (v->is_boolean())
      out = v->get<bool>();
    else
      wrong_type(key, *v, "a boolean");
  }
  return *this;
}

ArgReader& ArgReader::optional_value(std::string_view key, std::optional<Json>& out) {
  if (const Json* v = member(key, Need::optional)) out = *v;
  return *this;
}

}  // namespace webshell
