// The arguments of one clip of a boolean pair step, gathered in one record
// that the clipping and the coplanar resolution of the step both read.
#pragma once

#include <cstdint>

#include "cache/operand_cache.h"
#include "clip/fragment.h"

namespace tessel {

struct ClipSide {
  const Mesh& mesh;  // the operand whose triangles are cut
  const OperandCache& other_cache;
  const FragmentSource& source;
  std::uint8_t keep_inside;  // 1 keeps what the other operand's test finds inside
};

}  // namespace tessel
