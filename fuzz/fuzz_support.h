// Shared by the fuzz targets: a private scratch directory that is the
// working directory while an input runs (varnc and the reader write their
// files next to their inputs), and small file helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace varn::fuzz {

// Makes the scratch directory (created on first use) the working directory
// while it lives, and goes back at its end, so that libFuzzer's own files
// keep the paths they were given.
class InScratchDirectory {
 public:
  InScratchDirectory();
  ~InScratchDirectory();
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  int previous_;
};

void writeFile(const std::string& name, std::span<const std::uint8_t> bytes);

// Splits an input into a part whose length the first four bytes give (cut
// to what there is) and the rest: how one input carries two files.
struct SplitInput {
  std::span<const std::uint8_t> first;
  std::span<const std::uint8_t> second;
};
SplitInput splitInput(const std::uint8_t* data, std::size_t size);

}  // namespace varn::fuzz
