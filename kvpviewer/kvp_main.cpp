// Entry point of the kvp tool; progress is shown only on a terminal, and
// standard output carries entries' bytes unchanged (cat).
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

#include <iostream>
#include <string>
#include <vector>

#include "kvpviewer/kvp_tool.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  return varn::kvp::runKvpTool(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
