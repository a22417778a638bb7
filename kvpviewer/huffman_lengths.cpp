// Huffman lengths by the two-queue method on sorted counts. When the tree is
// deeper than allowed the counts are halved (never to zero) and the code is
// built again: rare, and it keeps every used symbol codable.
#include "kvpviewer/huffman_lengths.h"

#include <algorithm>
#include <numeric>

namespace varn::kvp {
namespace {

// Lengths for the used symbols (counts > 0), or an empty result when the
// tree would be deeper than maxLength.
std::vector<std::uint8_t> tryLengths(std::span<const std::uint32_t> counts, int maxLength) {
  std::vector<std::uint32_t> order;
  for (std::uint32_t s = 0; s < counts.size(); ++s) {
    if (counts[s] > 0) order.push_back(s);
  }
  std::vector<std::uint8_t> lengths(counts.size(), 0);
  if (order.size() < 2) return lengths;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return counts[a] < counts[b]; });

  // Nodes 0..n-1 are the leaves in ascending count order; inner nodes follow
  // in the order they are made, which is ascending too.
  const std::size_t n = order.size();
  std::vector<std::uint64_t> weight(2 * n - 1);
  std::vector<std::size_t> parent(2 * n - 1, 0);
  for (std::size_t i = 0; i < n; ++i) weight[i] = counts[order[i]];
  std::size_t leaf = 0;
  std::size_t inner = n;
  auto takeSmallest = [&](std::size_t next) {
    if (leaf < n && (inner >= next || weight[leaf] <= weight[inner])) return leaf++;
    return inner++;
  };
  for (std::size_t next = n; next < 2 * n - 1; ++next) {
    const std::size_t a = takeSmallest(next);
    const std::size_t b = takeSmallest(next);
    weight[next] = weight[a] + weight[b];
    parent[a] = parent[b] = next;
  }
  std::vector<std::uint8_t> depth(2 * n - 1, 0);
  for (std::size_t i = 2 * n - 1; i-- > 0;) {
    if (i == 2 * n - 2) continue;  // the root
    depth[i] = static_cast<std::uint8_t>(depth[parent[i]] + 1);
    if (i < n && depth[i] > maxLength) return {};
  }
  for (std::size_t i = 0; i < n; ++i) lengths[order[i]] = depth[i];
  return lengths;
}

}  // namespace

std::vector<std::uint8_t> huffmanLengths(std::span<const std::uint32_t> counts, int maxLength) {
  std::vector<std::uint32_t> scaled(counts.begin(), counts.end());
  while (true) {
    std::vector<std::uint8_t> lengths = tryLengths(scaled, maxLength);
    if (!lengths.empty() || scaled.empty())
      return lengths.empty() ? std::vector<std::uint8_t>(counts.size(), 0) : lengths;
    for (std::uint32_t& c : scaled) {
      if (c > 0) c = (c + 1) / 2;
    }
  }
}

std::vector<std::uint16_t> canonicalCodes(std::span<const std::uint8_t> lengths) {
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  std::uint32_t code = 0;
  for (int len = 1; len <= 16; ++len) {
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] == len) codes[s] = static_cast<std::uint16_t>(code++);
    }
    code <<= 1;
  }
  return codes;
}

}  // namespace varn::kvp
