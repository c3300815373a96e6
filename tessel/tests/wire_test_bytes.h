// Builds wire buffers byte by byte for the tests of the readers, the
// request decoder and the service.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace tessel::testing {

// Appends values to one growing byte list. Each call changes the object and returns it, so calls
// chain on a temporary or extend a named buffer. Values go in as they lie in memory, without
// padding, which matches the wire layout on a little-endian host.
class Bytes {
 public:
  Bytes& text(std::string_view s) {
    data_.insert(data_.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& u32(std::uint32_t v) { return raw(&v, sizeof v); }
  Bytes& f32(float v) { return raw(&v, sizeof v); }
  Bytes& f64(double v) { return raw(&v, sizeof v); }
  Bytes& bytes(const std::vector<std::uint8_t>& b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
  }
  // A mesh record header followed by its material text.
  Bytes& record(std::uint32_t flags, std::uint32_t v, std::uint32_t t, std::string_view materials) {
    return u32(flags).u32(v).u32(t).u32(static_cast<std::uint32_t>(materials.size())).text(materials);
  }
  // n must not exceed the current size, because the subtraction is unsigned.
  Bytes& drop_last(std::size_t n) {
    data_.resize(data_.size() - n);
    return *this;
  }

  const std::vector<std::uint8_t>& get() const { return data_; }
  operator const std::vector<std::uint8_t>&() const { return data_; }
  // The span points into data_, so it is valid only until the next append or the end of the
  // object.
  operator std::span<const std::uint8_t>() const { return data_; }

 private:
  Bytes& raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    data_.insert(data_.end(), b, b + n);
    return *this;
  }
  std::vector<std::uint8_t> data_;
};

// The count is written as given and not compared with the records appended later, which lets tests
// state too many.
inline Bytes mesh_buffer(std::uint32_t count) { return Bytes().text("MMSH").u32(1).u32(count); }

inline Bytes request(std::string_view header) {
  return Bytes().text("MOPR").u32(1).u32(static_cast<std::uint32_t>(header.size())).text(header);
}

inline std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace tessel::testing
