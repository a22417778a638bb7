// Scratch directory and file helpers of the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace varn::fuzz {

namespace {

const std::string& scratchDirectory() {
  static const std::string path = [] {
    // mkdtemp replaces the six X characters in place, so pattern holds the real directory name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "varn-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("varn fuzz: scratch directory");
      std::abort();
    }
    return pattern;
  }();
  static const bool removedAtExit = [] {
    // Registered after path is built, so at exit the handler runs before path is destroyed and can
    // still read it.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchDirectory(), ignored);
    });
    return true;
  }();
  (void)removedAtExit;
  return path;
}

}  // namespace

// The old directory is held as an open descriptor, taken before chdir, so the way back needs no
// path.
InScratchDirectory::InScratchDirectory() : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
  if (previous_ < 0 || chdir(scratchDirectory().c_str()) != 0) {
    std::perror("varn fuzz: entering the scratch directory");
    std::abort();
  }
}

InScratchDirectory::~InScratchDirectory() {
  if (fchdir(previous_) != 0) std::abort();
  close(previous_);
}

void writeFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  // A relative name lands in the current working directory; truncation keeps a shorter input from
  // leaving an old tail.
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

SplitInput splitInput(const std::uint8_t* data, std::size_t size) {
  // Too short for a length: everything goes to the second part.
  if (size < 4) return {{}, {data, size}};
  std::size_t length = static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8) |
                       (static_cast<std::size_t>(data[2]) << 16) | (static_cast<std::size_t>(data[3]) << 24);
  const std::span<const std::uint8_t> rest(data + 4, size - 4);
  // Ten bytes whose length field says 200 give a first part of 6 bytes and an empty second. Both
  // parts view data without copying it.
  length = std::min(length, rest.size());
  return {rest.first(length), rest.subspan(length)};
}

}  // namespace varn::fuzz
