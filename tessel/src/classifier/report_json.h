// The classification report as a JSON object: members in the report's
// fixed order, every f64 a JSON number when finite and null otherwise (the
// value is made so at once), counts as JSON integers. The compact writer
// (json/json_writer.h) turns it into the reply text.
#pragma once

#include <span>

#include "classifier/classify_report.h"
#include "tessel/mesh.h"

namespace tessel {

// {"x", "y", "z"}.
Json point3_to_json(Point3 p);

// Appends one {"edgeCount", "perimeter", "center", "normal"} object per
// hole, in the given order.
void holes_to_json(std::span<const HoleInfo> holes, Json& out);

Json build_classify_report(const ClassifyReport& report);

}  // namespace tessel
