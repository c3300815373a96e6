// The shared request/reply corpus (tests/corpus, written by generate.mjs),
// run against the native service; the WebAssembly module and the front end
// run the same cases.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessel/service.h"

namespace tessel {
namespace {

const std::string kCorpus = TESSEL_CORPUS_DIR;

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CorpusTest, EveryCaseGetsItsExactReply) {
  const auto index_text = read_file(kCorpus + "/index.json");
  const Json index = Json::parse(index_text.begin(), index_text.end());
  ASSERT_TRUE(index.is_array());
  ASSERT_FALSE(index.empty());
  for (const Json& entry : index) {
    const std::string name = entry.at("name").get<std::string>();
    const std::string base = kCorpus + "/cases/" + name;
    const auto reply = run_mesh_request(read_file(base + ".request"));
    if (entry.at("expect") == "reply") {
      ASSERT_TRUE(reply) << name << ": " << reply.error();
      EXPECT_EQ(*reply, read_file(base + ".reply")) << name;
    } else {
      const auto expected = read_file(base + ".error");
      ASSERT_FALSE(reply) << name << " replied";
      EXPECT_EQ(reply.error(), std::string(expected.begin(), expected.end())) << name;
    }
  }
}

}  // namespace
}  // namespace tessel
