// The readable dump: header counters, the three trees in the trace file's
// indented style (a heading line with the display name, the node's values on
// further lines, children eight spaces further in), and the three tables.
#pragma once

#include <ostream>
#include <string>

#include "compiler/dump/dump_model.h"

namespace varn::dump {

struct TextOptions {
  bool offsets = false;  // add each node's byte offset to its heading line
};

void printText(std::ostream& out, const Dump& dump, TextOptions options);

// A text between double quotes, with quotes, backslashes and control
// characters escaped so that no byte of a file can steer the terminal.
std::string quoted(const std::string& text);

}  // namespace varn::dump
