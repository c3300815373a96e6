// The "classify" entry: builds the structure from the first mesh, runs the
// analysis and answers the report as compact JSON text.
#include "classifier/classify_entry.h"

#include <string>

#include "classifier/classify_report.h"
#include "classifier/report_json.h"
#include "json/json_writer.h"
#include "request_header.h"
#include "structure/mesh_structure.h"

namespace tessel {

MeshOpReply classify_request(std::span<const Mesh> meshes, const Json& header) {
  if (meshes.empty()) return {MeshOpReply::Error{"classify needs a mesh"}};
  const bool dsi = header_dsi(header);
  auto structure = build_structure(meshes.front());
  if (!structure) return {MeshOpReply::Error{std::move(structure).take_error().text}};
  const Json report = build_classify_report(classify_mesh(*structure, dsi));
  std::string text;
  if (auto written = write_json(report, text); !written) return {MeshOpReply::Error{"classify: " + written.error()}};
  return {MeshOpReply::Json{std::move(text)}};
}

}  // namespace tessel
