// Checks across the compiled files once each has been read: table entries
// that point at the blocks and phrases of the general file, section ranges,
// the release files against the debug files, and position records against
// "debug.files".
#pragma once

#include <cstddef>
#include <vector>

#include "compiler/dump/dump_model.h"

namespace varn::dump {

// The tables of one flavour against its general file.
void validateFileSet(const FileSet& set, std::vector<Problem>& problems);

// The release files against the debug files: the same trees and tables apart
// from the position records and the conversations' flavour word.
void compareFileSets(const FileSet& release, const FileSet& debug, std::vector<Problem>& problems);

// Every position record names a file that "debug.files" lists.
void checkSourceFiles(const FileSet& debug, std::size_t fileCount, std::vector<Problem>& problems);

}  // namespace varn::dump
