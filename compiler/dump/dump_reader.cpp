// Locating and loading the compiled files. Release files are named after the
// base name ("%s.gen" ...), debug files have fixed names ("DEBUG.GEN" ...) in
// the directory the compiler ran in, next to "debug.files".
#include "compiler/dump/dump_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "compiler/dump/debug_lists.h"
#include "compiler/dump/validate.h"

namespace varn::dump {
namespace fs = std::filesystem;
namespace {

// Turns an argument into the compilations it names, then loads and checks one of them. locate
// builds Location values through forBase and forDebug and drops those that name no flavour;
// readDump loads the files of one Location and hands the bytes to checkFiles. That function
// decodes and validates each flavour before comparing the two, and every step appends to the one
// problem list of the Dump. Both name arrays here run in the order general, conversations,
// phrases, rooms, which the loaders rely on.
constexpr const char* kReleaseExtensions[] = {".gen", ".cht", ".pht", ".rht"};
constexpr const char* kDebugNames[] = {"DEBUG.GEN", "DEBUG.CHT", "DEBUG.PHT", "DEBUG.RHT"};

bool isFile(const fs::path& path) {
  // With an error code the query does not throw on a file system error; it gives false, as for a
  // path that does not exist.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string joined(const std::string& directory, const char* name) {
  return directory.empty() ? std::string(name) : (fs::path(directory) / name).string();
}

FileBytes load(const std::string& path) {
  FileBytes file{path, std::nullopt};
  std::ifstream in(path, std::ios::binary);
  // The isFile test is needed because some platforms let a stream open a directory. A file that
  // cannot be loaded comes back with its name but no bytes, which later code tells apart from an
  // empty file, whose bytes are an empty vector.
  if (!in || !isFile(path)) return file;
  file.bytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return file;
}

FileSetBytes loadRelease(const std::string& base) {
  FileSetBytes set;
  set.flavour = Flavour::Release;
  // The pointers pair member i with extension i, so this order and that of kReleaseExtensions must
  // change together.
  FileBytes* files[] = {&set.general, &set.conversations, &set.phrases, &set.rooms};
  for (std::size_t i = 0; i < 4; ++i) *files[i] = load(base + kReleaseExtensions[i]);
  return set;
}

FileSetBytes loadDebug(const std::string& directory) {
  FileSetBytes set;
  set.flavour = Flavour::Debug;
  FileBytes* files[] = {&set.general, &set.conversations, &set.phrases, &set.rooms};
  for (std::size_t i = 0; i < 4; ++i) *files[i] = load(joined(directory, kDebugNames[i]));
  return set;
}

bool endsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the subtraction would wrap for a text shorter than the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string parentOf(const std::string& path) { return fs::path(path).parent_path().string(); }

Location forBase(const std::string& base, FlavourChoice choice) {
  Location location;
  location.label = base;
  location.directory = parentOf(base);
  const bool haveRelease = isFile(base + ".gen");
  const bool haveDebug = isFile(joined(location.directory, "DEBUG.GEN"));
  // True when exactly one flavour is asked for. That flavour is then located even without its
  // general file, so that readFileSet reports the missing files by name.
  const bool onlyOne = choice.release != choice.debug;
  // A base name whose release files do not exist names nothing, even when
  // another compilation left its debug files in the same directory.
  if (!haveRelease && !onlyOne) return location;
  if (choice.release) location.release = base;
  // For a base name without a directory this is an empty string, so callers must test whether the
  // optional is set and not whether the text is empty.
  if (choice.debug && (haveDebug || onlyOne)) location.debug = location.directory;
  return location;
}

Location forDebug(const std::string& directory) {
  Location location;
  location.label = joined(directory, "DEBUG");
  location.directory = directory;
  location.debug = directory;
  return location;
}

}  // namespace

std::vector<Location> locate(const std::string& argument, FlavourChoice choice, std::string& error) {
  std::vector<Location> found;
  std::error_code ec;
  if (fs::is_directory(argument, ec)) {
    std::vector<std::string> bases;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument, ec)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file(ec) && endsWith(name, ".gen") && name != "DEBUG.GEN") {
        bases.push_back(joined(argument, name.substr(0, name.size() - 4).c_str()));
      }
    }
    // Directory iteration has no defined order; sorting makes the results come out the same on
    // each run.
    std::sort(bases.begin(), bases.end());
    const bool haveDebug = choice.debug && isFile(joined(argument, "DEBUG.GEN"));
    if (bases.size() == 1) {
      // With a single base the debug files are taken to be of the same compilation, so both
      // flavours share one Location and get compared.
      found.push_back(forBase(bases.front(), choice));
    } else {
      // With several compilations in one directory the debug files belong to
      // one of them only; they are checked on their own.
      if (choice.release) {
        for (const std::string& base : bases) found.push_back(forBase(base, {true, false}));
      }
      // A directory with a.gen, b.gen and DEBUG.GEN thus gives three locations when both flavours
      // are chosen. One with DEBUG.GEN alone also comes through here and gives one.
      if (haveDebug) found.push_back(forDebug(argument));
    }
  } else {
    const std::string name = fs::path(argument).filename().string();
    const bool isDebugFile = std::find(std::begin(kDebugNames), std::end(kDebugNames), name) != std::end(kDebugNames);
    if (isDebugFile) {
      if (choice.debug) found.push_back(forDebug(parentOf(argument)));
    } else {
      std::string base = argument;
      for (const char* extension : kReleaseExtensions) {
        // Each extension is four characters long, so "out/game.pht" becomes "out/game". A longer
        // or shorter one in the array would break this and the substr above.
        if (endsWith(base, extension)) base.resize(base.size() - 4);
      }
      found.push_back(forBase(base, choice));
    }
  }
  // forBase returns a Location without flavours when both were asked for and the ".gen" file does
  // not exist; removing it here is what leads to the error.
  std::erase_if(found, [](const Location& l) { return !l.release && !l.debug; });
  if (found.empty()) error = "no compiled script files found for \"" + argument + "\"";
  return found;
}

Dump checkFiles(const std::optional<FileSetBytes>& release, const std::optional<FileSetBytes>& debug,
                const std::optional<FileBytes>& sourceList, std::uint32_t key, const DebugListBytes& lists) {
  Dump dump;
  if (release) {
    dump.release = readFileSet(*release, key, dump.problems);
    validateFileSet(*dump.release, dump.problems);
  }
  if (debug) {
    dump.debug = readFileSet(*debug, key, dump.problems);
    validateFileSet(*dump.debug, dump.problems);
  }
  // Runs after both sets are read, since it needs the decoded form of each.
  if (dump.release && dump.debug) compareFileSets(*dump.release, *dump.debug, dump.problems);
  if (sourceList && sourceList->bytes) {
    dump.sourceFiles = readSourceFileList(*sourceList, dump.problems);
    if (dump.debug) checkSourceFiles(*dump.debug, dump.sourceFiles.size(), dump.problems);
  }
  // The lists belong to the compilation that wrote the debug files.
  if (dump.debug && lists.rooms) checkRoomList(*lists.rooms, *dump.debug, dump.problems);
  // Two levels can be absent: the optional list, tested here, and the bytes inside it, which
  // checkEventList tests itself.
  if (dump.debug && lists.events) checkEventList(*lists.events, *dump.debug, dump.problems);
  return dump;
}

Dump readDump(const Location& location, std::uint32_t key) {
  std::optional<FileSetBytes> release;
  std::optional<FileSetBytes> debug;
  if (location.release) release = loadRelease(*location.release);
  if (location.debug) debug = loadDebug(*location.debug);
  // Loaded for release files too. When the file does not exist, checkFiles skips it without a
  // problem, because it looks at the bytes first.
  std::optional<FileBytes> sourceList = load(joined(location.directory, "debug.files"));
  DebugListBytes lists;
  if (debug) {
    lists.rooms = load(joined(location.directory, "debug.rooms"));
    lists.events = load(joined(location.directory, "debug.events"));
  }
  return checkFiles(release, debug, sourceList, key, lists);
}

}  // namespace varn::dump
