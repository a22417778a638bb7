// Finds the compiled files that an argument names (a base name, one of the
// files, or a directory), reads them from disk and runs every check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/dump/dump_model.h"
#include "compiler/dump/file_set_reader.h"

namespace varn::dump {

// The file names of one compilation's output.
struct Location {
  std::string label;  // the base name, or "DEBUG" for debug files alone
  std::optional<std::string> release;  // base path: "<base>.gen" ...
  std::optional<std::string> debug;  // directory of "DEBUG.GEN" ...
  std::string directory;  // where "debug.files", "debug.rooms" and "debug.events" are looked for
};

struct FlavourChoice {
  bool release = true;
  bool debug = true;
};

// The compilations that `argument` names. A base name or a release file gives
// its release files and the debug files beside them; a "DEBUG." file gives the
// debug files; a directory gives every compilation in it. Only flavours with a
// general file on disk are included, unless `choice` asks for one flavour
// only. Fails (empty result, `error` set) when nothing is found.
std::vector<Location> locate(const std::string& argument, FlavourChoice choice, std::string& error);

// Reads the located files, checks them and returns what they hold.
Dump readDump(const Location& location, std::uint32_t key);

// The debugger's lists that varnc writes beside the debug files.
struct DebugListBytes {
  std::optional<FileBytes> rooms;  // "debug.rooms"
  std::optional<FileBytes> events;  // "debug.events"
};

// Checks files given as bytes (the same checks as readDump).
Dump checkFiles(const std::optional<FileSetBytes>& release, const std::optional<FileSetBytes>& debug,
                const std::optional<FileBytes>& sourceList, std::uint32_t key, const DebugListBytes& lists = {});

}  // namespace varn::dump
