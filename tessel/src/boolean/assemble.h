// Result assembly: the kept fragments of one pair step become the step's
// result mesh, one triangle of three vertices of its own per fragment, in
// fragment order. Nothing is welded or shared here; the fold's post passes
// do that.
#pragma once

#include <vector>

#include "clip/fragment.h"
#include "tessel/mesh.h"

namespace tessel {

// Which optional lists the result has, from the two operands of the step.
struct ResultLists {
  bool has_normals = false;  // either operand has normals
  bool no_vertex_materials = false;  // neither has per-vertex material indices
  bool has_uvs = false;  // either has texture coordinates
};

// Fragments of fewer than three corners add nothing. A corner without
// attributes reads as material 0 with neither normal nor texture coordinate;
// a missing normal becomes the fragment's own (or zero when degenerate), a
// missing texture coordinate (0, 0). Without per-vertex materials only the
// first material remains.
Mesh assemble_boolean_result(std::vector<Json> materials, std::vector<Fragment> fragments, ResultLists lists);

}  // namespace tessel
