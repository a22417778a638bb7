// Scratch folders in the build tree, deterministic sample contents, and the
// external LHA programs (jlha's "lha" to pack, "lhasa" to check) that give
// the tests compressed data made by an independent implementation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/kvpviewer/support/lzh_archive.h"

namespace varn::kvptest {

// A fresh folder under the given parent, removed with everything in it.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& parent);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sample contents, all shorter than the 26624-byte window, so that no match
// of an LHA encoder reaches further back than the reader's window.
std::vector<std::uint8_t> sampleText(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> sampleBinary(std::size_t size, std::uint32_t seed);

// Runs a program (searched in PATH when it has no '/') in folder dir with its
// standard output and error discarded; returns its exit status, -1 when it
// could not be run.
int runProgram(const std::vector<std::string>& argv, const std::string& dir);

// Writes each (name, contents) into dir, packs them with "lha" using -lh7-
// and the given header level (0, 1 or 2), checks the archive with "lhasa t"
// and returns its members. Throws std::runtime_error when a step fails.
struct SampleFile {
  std::string name;
  std::vector<std::uint8_t> contents;
};
std::vector<LzhMember> packWithLha(const std::string& lhaProgram, const std::string& lhasaProgram,
                                   const std::string& dir, const std::vector<SampleFile>& files, int headerLevel);

}  // namespace varn::kvptest
