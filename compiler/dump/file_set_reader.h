// Reads the four compiled files of one flavour from their bytes: the general
// file's header and three trees, the conversation table with its conditions,
// the phrase table and the room table. Structural faults are reported with
// the file and the byte offset; what follows a fault in a file is not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/dump/dump_model.h"

namespace varn::dump {

// One file's name and contents; no contents when the file does not exist.
struct FileBytes {
  std::string name;
  std::optional<std::vector<std::uint8_t>> bytes;
};

struct FileSetBytes {
  Flavour flavour = Flavour::Release;
  FileBytes general;
  FileBytes conversations;
  FileBytes phrases;
  FileBytes rooms;
};

FileSet readFileSet(const FileSetBytes& files, std::uint32_t key, std::vector<Problem>& problems);

// The names of the input files from "debug.files"; malformed lines are reported.
std::vector<std::string> readSourceFileList(const FileBytes& file, std::vector<Problem>& problems);

}  // namespace varn::dump
