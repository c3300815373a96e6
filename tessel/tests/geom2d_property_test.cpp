// Property checks of the planar kernel on deterministic random outlines:
// star-shaped and spiral outlines and plates with many holes (bridged first).
// Every index lies below n, the triangles add up to the outline's area, each
// keeps the outline's rotational sense, and the summaries match the recorded
// ones that the WebAssembly check compares against as well.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "geom2d/planar_measures.h"
#include "geom2d/triangulate.h"
#include "geom2d_property_cases.h"

namespace tessel {
namespace {

void expect_sound_triangulation(const property_cases::Case& c) {
  testing::internal::CaptureStderr();
  const auto triangles = triangulatePolygon(c.outline, false);
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(triangles) << c.name << ": " << diagnostics;
  ASSERT_EQ(triangles->size() % 3, 0u) << c.name;
  const double outline_area = polygon_area_2d(c.outline);
  double sum = 0.0;
  for (std::size_t i = 0; i < triangles->size(); i += 3) {
    for (std::size_t k = 0; k < 3; ++k) ASSERT_LT((*triangles)[i + k], c.outline.size()) << c.name;
    const Point2 corners[3] = {c.outline[(*triangles)[i]], c.outline[(*triangles)[i + 1]],
                               c.outline[(*triangles)[i + 2]]};
    const double area = polygon_area_2d(corners);
    EXPECT_GE(area * outline_area, 0.0) << c.name << " triangle " << i / 3;
    sum += area;
  }
  EXPECT_LE(std::fabs(sum - outline_area), 1e-9 * std::fabs(outline_area)) << c.name;
}

TEST(Geom2dProperty, TrianglesCoverTheOutlineInItsOwnSense) {
  for (const property_cases::Case& c : property_cases::all_cases()) expect_sound_triangulation(c);
}

TEST(Geom2dProperty, BridgedPlatesKeepTheirArea) {
  for (const std::uint64_t k : {1u, 3u, 8u, 14u}) {
    const property_cases::PlateWithHoles plate = property_cases::plate_with_holes(10.0, k, k);
    const auto merged = merge_holes_into_outline(plate.outer, plate.holes);
    ASSERT_TRUE(merged) << k;
    double expected = 100.0;
    for (const auto& hole : plate.holes) expected -= std::fabs(polygon_area_2d(hole));
    EXPECT_NEAR(polygon_area_2d(*merged), expected, 1e-12 * 100.0) << k;
  }
}

TEST(Geom2dProperty, SummariesMatchTheRecordedOnes) {
  std::ifstream file(TESSEL_TEST_DATA "/geom2d_property_summaries.txt");
  ASSERT_TRUE(file) << "geom2d_property_summaries.txt is missing";
  std::map<std::string, std::string> recorded;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    recorded[line.substr(0, line.find(' '))] = line;
  }
  const auto cases = property_cases::all_cases();
  EXPECT_EQ(recorded.size(), cases.size());
  for (const property_cases::Case& c : cases) {
    EXPECT_EQ(property_cases::summarise_case(c), recorded[c.name]);
  }
}

}  // namespace
}  // namespace tessel
