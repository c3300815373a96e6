// Reading the request header's keys.
#include "request_header.h"

#include "tessel/boolean.h"

namespace tessel {
namespace {

// Looks up header keys so that a non-object header, a missing key or a wrongly typed value falls
// back to a default instead of raising an error.
const Json* member(const Json& header, const char* key) {
  if (!header.is_object()) return nullptr;
  const auto it = header.find(key);
  return it == header.end() ? nullptr : &*it;
}

std::string_view string_member(const Json& header, const char* key) {
  const Json* value = member(header, key);
  if (value == nullptr || !value->is_string()) return {};
  // The view points into the header's own string, so it is valid only while the header lives
  // unchanged.
  return value->get_ref<const Json::string_t&>();
}

}  // namespace

std::string_view header_op(const Json& header) { return string_member(header, "op"); }

std::uint8_t header_plane_handling(const Json& header) {
  const std::string_view ph = string_member(header, "ph");
  if (ph == "polygon") return kPlaneHandlingPolygon;
  if (ph == "implicit") return kPlaneHandlingImplicit;
  return kPlaneHandlingDefault;
}

bool header_dsi(const Json& header) {
  const Json* value = member(header, "dsi");
  // Only a real boolean can switch this off; 0, null or the text "false" leave it true.
  return value == nullptr || !value->is_boolean() || value->get<bool>();
}

}  // namespace tessel
