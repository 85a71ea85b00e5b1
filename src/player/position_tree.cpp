#include "player/position_tree.h"

#include <stdexcept>

namespace lyran {

PositionTree::PositionTree(int present, int capacity)
    : tree_(static_cast<std::size_t>(capacity) + 1, 0), next_(present), count_(present), highBit_(1) {
  if (present < 0 || capacity < present) throw std::invalid_argument("PositionTree: 大きさが正しくありません");
  // Linear build: each node passes its sum on to its parent.
  for (int i = 1; i <= capacity; ++i) {
    if (i <= present) tree_[i] += 1;
    int parent = i + (i & -i);
    if (parent <= capacity) tree_[parent] += tree_[i];
  }
  while (highBit_ * 2 <= capacity) highBit_ *= 2;
}

void PositionTree::Change(int slot, int delta) {
  for (int i = slot + 1; i < static_cast<int>(tree_.size()); i += i & -i) tree_[i] += delta;
}

int PositionTree::Take(int position) {
  if (position < 0 || position >= count_) throw std::out_of_range("PositionTree: 位置が範囲外です");
  // Descend to the last node whose prefix holds at most `position` present slots; the
  // next slot is the wanted one.
  int node = 0;
  int left = position;
  for (int step = highBit_; step > 0; step /= 2) {
    int next = node + step;
    if (next < static_cast<int>(tree_.size()) && tree_[next] <= left) {
      node = next;
      left -= tree_[next];
    }
  }
  int slot = node;   // 1-based node + 1 is the wanted node; its slot is one less
  Change(slot, -1);
  --count_;
  return slot;
}

int PositionTree::Append() {
  if (next_ >= static_cast<int>(tree_.size()) - 1) throw std::length_error("PositionTree: 空きがありません");
  int slot = next_++;
  Change(slot, +1);
  ++count_;
  return slot;
}

}  // namespace lyran
