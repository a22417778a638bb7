// Scratch folders, sample data and running the LHA programs (fork and exec,
// since the archive has to be made in the folder that holds the inputs).
#include "tests/kvpviewer/support/test_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "tests/kvpviewer/support/package_builder.h"

namespace varn::kvptest {
namespace {

// A small linear congruential generator: the same seed gives the same data.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  // Returns 0 to bound - 1; bound must not be 0. The state wraps modulo 2^32, and its low 8 bits
  // are dropped because the low bits of such a generator repeat after short periods.
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  std::uint32_t state_;
};

}  // namespace

ScratchDir::ScratchDir(const std::string& parent) {
  std::filesystem::create_directories(parent);
  std::string pattern = parent + "/kvpXXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a folder in " + parent);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code form is used so that a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

// The text depends on the order of the draws as well as the seed: adding a word or a draw changes
// the contents for existing seeds.
std::vector<std::uint8_t> sampleText(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"the",  "door",  "opens",    "into",    "a",     "quiet",
                                       "hall", "where", "lanterns", "flicker", "and",   "old",
                                       "maps", "cover", "walls",    "of",      "stone", "\n"};
  Lcg rng(seed);
  std::vector<std::uint8_t> out;
  while (out.size() < size) {
    const std::string word = kWords[rng.next(std::size(kWords))];
    out.insert(out.end(), word.begin(), word.end());
    if (rng.next(9) == 0) {
      out.push_back(static_cast<std::uint8_t>('0' + rng.next(10)));
    }
    out.push_back(rng.next(7) == 0 ? ',' : ' ');
  }
  // The last round usually overshoots, so the end is cut, perhaps in the middle of a word.
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> sampleBinary(std::size_t size, std::uint32_t seed) {
  Lcg rng(seed);
  std::vector<std::uint8_t> out;
  while (out.size() < size) {
    const std::uint32_t what = rng.next(4);
    // The first 13 rounds always land here, giving 312 bytes before a run or copy can occur.
    if (what == 0 || out.size() < 300) {
      // Bytes of every value, so that all 256 literals occur.
      for (int i = 0; i < 24; ++i) out.push_back(static_cast<std::uint8_t>(rng.next(256)));
    } else if (what == 1) {
      out.insert(out.end(), 3 + rng.next(300), static_cast<std::uint8_t>(rng.next(256)));
    } else {
      // A copy of earlier data, near or far back.
      const std::size_t length = 3 + rng.next(280);
      const std::size_t from = rng.next(static_cast<std::uint32_t>(out.size()));
      // The source may run into bytes added by this same loop. With 312 bytes, from = 310 and
      // length 6, the last two bytes are repeated three times. Indexing stays valid when push_back
      // moves the buffer.
      for (std::size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
    }
  }
  out.resize(size);
  return out;
}

// The folder is changed in the child, so the caller's working directory and relative paths are
// unaffected. A child that cannot enter the folder or start the program exits with 127; death by a
// signal gives -1.
int runProgram(const std::vector<std::string>& argv, const std::string& dir) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached when execvp fails. _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<LzhMember> packWithLha(const std::string& lhaProgram, const std::string& lhasaProgram,
                                   const std::string& dir, const std::vector<SampleFile>& files, int headerLevel) {
  // The header level becomes part of the option: level 1 gives -c1o7q.
  std::vector<std::string> argv = {lhaProgram, "-c" + std::to_string(headerLevel) + "o7q", "samples.lzh"};
  for (const SampleFile& f : files) {
    writeFile(dir + "/" + f.name, f.contents);
    // Bare names are passed because lha runs inside dir.
    argv.push_back(f.name);
  }
  if (runProgram(argv, dir) != 0) throw std::runtime_error("lha could not pack the samples (is jlha-utils installed?)");
  // The second program checks the archive before it is parsed, so a packing fault is reported as
  // such and not as a parser error.
  if (runProgram({lhasaProgram, "tq", "samples.lzh"}, dir) != 0) {
    throw std::runtime_error("lhasa finds the archive made by lha damaged");
  }
  return readLzhArchive(readFile(dir + "/samples.lzh"));
}

}  // namespace varn::kvptest
