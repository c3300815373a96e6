// Building the report's JSON object.
#include "classifier/report_json.h"

#include <cmath>

namespace tessel {

namespace {

// Turns a finished ClassifyReport into a JSON object without computing any measurement anew.
// Floating-point members pass through one filter that replaces NaN and infinities, which JSON
// cannot express, with null. Points and holes have their own builders, which the report builder
// calls while it adds members in output order.
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

}  // namespace

Json point3_to_json(Point3 p) {
  Json object = Json::object();
  object["x"] = number(p.x);
  object["y"] = number(p.y);
  object["z"] = number(p.z);
  return object;
}

void holes_to_json(std::span<const HoleInfo> holes, Json& out) {
  for (const HoleInfo& hole : holes) {
    Json object = Json::object();
    object["edgeCount"] = hole.edgeCount;
    object["perimeter"] = number(hole.perimeter);
    object["center"] = point3_to_json(hole.center);
    object["normal"] = point3_to_json(hole.normal);
    out.push_back(std::move(object));
  }
}

Json build_classify_report(const ClassifyReport& report) {
  Json object = Json::object();
  object["watertightClass"] = watertight_class_text(report.watertightClass);
  object["triangleCount"] = report.triangleCount;
  object["positionCount"] = report.positionCount;
  object["boundaryEdgeCount"] = report.boundaryEdgeCount;
  // Created as an array up front, so a report without holes still carries an empty list.
  Json holes = Json::array();
  holes_to_json(report.holes, holes);
  object["holes"] = std::move(holes);
  object["nonManifoldEdgeCount"] = report.nonManifoldEdgeCount;
  object["nonManifoldVertexCount"] = report.nonManifoldVertexCount;
  object["tJunctionCount"] = report.tJunctionCount;
  object["degenerateTriangleCount"] = report.degenerateTriangleCount;
  object["duplicateTriangleCount"] = report.duplicateTriangleCount;
  object["componentCount"] = report.componentCount;
  // A search that did not run shows up as -1, distinct from 0 for none found.
  object["selfIntersectionCount"] = report.selfIntersectionCount;
  object["isOrientable"] = report.isOrientable;
  object["volume"] = number(report.volume);
  object["surfaceArea"] = number(report.surfaceArea);
  Json aabb = Json::object();
  aabb["lower"] = point3_to_json(report.aabb.min);
  aabb["higher"] = point3_to_json(report.aabb.max);
  // Compares the raw bounds, not the JSON values, which may be null; a flat box with equal x
  // bounds does not count as empty.
  aabb["isEmpty"] = report.aabb.min.x > report.aabb.max.x;
  object["aabb"] = std::move(aabb);
  return object;
}

}  // namespace tessel
