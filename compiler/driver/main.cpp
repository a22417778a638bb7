// varnc: compiles one VARN script (with the scripts it includes).
#include <iostream>
#include <string>
#include <vector>

#include "compiler/driver/compilation.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(true);
  std::vector<std::string> args(argv + 1, argv + argc);
  varn::Compilation compilation(std::cout);
  const int status = compilation.run(std::move(args));
  std::cout.flush();
  return status;
}
