// Ending the run. Diagnostics that end the compilation (fatal system
// messages, the error and warning limits) throw RunEnded; main() catches it
// and exits with its status, so tests can run several compilations in one
// process and every destructor still runs.
#pragma once

namespace varn {

struct RunEnded {
  int status;
};

}  // namespace varn
