// Fuzz target: one script through a whole varnc compilation, in process:
// lexer, parser, tree construction and every stage after them. The script
// is written as "prog.a" into the scratch directory, where the outputs go.
// Inputs of odd length also write the source copies for translation and the
// trace (-extract_strings -trace), so that both writers are fuzzed too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/driver/compilation.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const varn::fuzz::InScratchDirectory scratch;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // An include of a device (/dev/stdin, /dev/zero) would wait or never end.
  if (text.find("/dev") != std::string_view::npos || text.find("/proc") != std::string_view::npos) return -1;
  varn::fuzz::writeFile("prog.a", std::span(data, size));
  std::ostringstream out;
  varn::Compilation compilation(out);
  std::vector<std::string> args = {"prog.a"};
  if (size % 2 == 1) args.insert(args.end(), {"-extract_strings", "-trace"});
  compilation.run(std::move(args));
  return 0;
}
