// Prints a generated valid VARN script of the given number of lines, for
// trying the compiler on large inputs by hand: generate_script 100000 > big.a
#include <cstdlib>
#include <iostream>

#include "script_generator.h"

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100'000;
  std::cout << varn::bench::generateScript(lines);
  return 0;
}
