// The positions of a list from which items are taken at random positions while new
// items join at its end, in O(log n) a step: a Fenwick tree over slots, one per item
// ever present, in list order. Slot k holds the k-th item added. Any thread (no sharing).
#pragma once

#include <vector>

namespace lyran {

class PositionTree {
 public:
  // `present` items fill slots 0..present-1; up to capacity - present more may join.
  PositionTree(int present, int capacity);

  int Count() const { return count_; }
  // Removes the item at position `position` (0..Count()-1) and returns its slot.
  int Take(int position);
  // Adds an item at the end of the list and returns its slot.
  int Append();

 private:
  void Change(int slot, int delta);
  std::vector<int> tree_;   // 1-based Fenwick sums of present slots
  int next_;                // the slot the next Append fills
  int count_;
  int highBit_;             // largest power of two not above the capacity
};

}  // namespace lyran
