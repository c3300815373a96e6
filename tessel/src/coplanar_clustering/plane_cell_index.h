// A read-only index of records by their plane cell keys, built once, for the
// passes that look up many keys at the same time on the pool.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "coplanar_clustering/planar_clusters.h"

namespace tessel {

struct KeyedRecord {
  PlaneCellKey key;
  std::uint32_t record = 0;
};

class PlaneCellIndex {
 public:
  // The records filed by their keys; within a key they keep the order given.
  explicit PlaneCellIndex(std::span<const KeyedRecord> records);

  // A dense number for each key that has records, below key_count(); none for
  // a key without records.
  std::optional<std::uint32_t> key_id(const PlaneCellKey& key) const;
  std::size_t key_count() const { return begins_.size(); }
  // The number of the key of the i-th record given.
  std::uint32_t key_id_at(std::size_t i) const { return key_ids_[i]; }

  // The records filed under the key with that number, in the order given.
  std::span<const std::uint32_t> records_of(std::uint32_t id) const {
    return {records_.data() + begins_[id], counts_[id]};
  }
  // The same by key; empty for a key without records.
  std::span<const std::uint32_t> records_of(const PlaneCellKey& key) const;

 private:
  struct KeyId {
    std::uint32_t id = kNoId;
  };
  static constexpr std::uint32_t kNoId = std::numeric_limits<std::uint32_t>::max();

  PlaneCellTable<KeyId> ids_;
  std::vector<std::uint32_t> key_ids_;
  std::vector<std::uint32_t> begins_;
  std::vector<std::uint32_t> counts_;
  std::vector<std::uint32_t> records_;
};

}  // namespace tessel
