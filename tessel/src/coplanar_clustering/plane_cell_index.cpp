// The plane cell index: key numbers from one hash pass, then the records
// laid out key by key, as a counting sort does.
#include "coplanar_clustering/plane_cell_index.h"

namespace tessel {

PlaneCellIndex::PlaneCellIndex(std::span<const KeyedRecord> records) {
  key_ids_.resize(records.size());
  ids_.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    KeyId& slot = ids_[records[i].key];
    if (slot.id == kNoId) {
      slot.id = static_cast<std::uint32_t>(counts_.size());
      counts_.push_back(0);
    }
    key_ids_[i] = slot.id;
    ++counts_[slot.id];
  }
  begins_.resize(counts_.size());
  std::uint32_t next = 0;
  for (std::size_t id = 0; id < counts_.size(); ++id) {
    begins_[id] = next;
    next += counts_[id];
  }
  records_.resize(records.size());
  std::vector<std::uint32_t> filled(begins_);
  for (std::size_t i = 0; i < records.size(); ++i) records_[filled[key_ids_[i]]++] = records[i].record;
}

std::optional<std::uint32_t> PlaneCellIndex::key_id(const PlaneCellKey& key) const {
  const KeyId* found = ids_.find(key);
  if (!found) return std::nullopt;
  return found->id;
}

std::span<const std::uint32_t> PlaneCellIndex::records_of(const PlaneCellKey& key) const {
  const std::optional<std::uint32_t> id = key_id(key);
  if (!id) return {};
  return records_of(*id);
}

}  // namespace tessel
