// The kvp command line (CLI11): one subcommand per command, --help and
// --version on each, --key before or after the command. Usage errors and
// invalid packages exit with 2.
#include "kvpviewer/kvp_tool.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "build_keys.h"
#include "kvpviewer/kvp_commands.h"
#include "kvpviewer/package_reader.h"

namespace varn::kvp {
namespace {

// Parses the arguments into one Settings, settles the index key and the package's base path, then
// runs the command that was named. The key is checked before the package is touched, so a bad
// --key ends the run first. Packing branches off before a PackageReader is made, because its
// package need not exist yet; the other commands share one reader, which must be valid before any
// of them is called.
std::optional<std::uint32_t> parseHexKey(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // Checked after the prefix is gone, so "0x" alone is refused. Eight digits fill exactly 32 bits,
  // so the value built below cannot overflow.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    // The first digit ends up highest: "1F" gives 1, then 1 * 16 + 15 = 31.
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// "data.kvp", "data.KVI" and "data" all name the package "data".
std::string packageBase(const std::string& path) {
  // Only the copied ending is lowered; the returned base keeps the case it was typed in. One
  // ending is removed at most, so "a.kvp.kvi" becomes "a.kvp".
  if (path.size() >= 4) {
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".kvp" || ext == ".kvi") return path.substr(0, path.size() - 4);
  }
  return path;
}

// CLI11 keeps references to these fields and fills them while parsing, so the object must outlive
// the parse. The subcommands can share fields because exactly one of them runs: names holds entry
// names for extract and test, but source paths for pack.
struct Settings {
  std::string key;
  std::string package;
  std::string dest;
  std::string name;
  std::vector<std::string> names;
  bool tsv = false;
  bool overwrite = false;
  std::string method = "lh7";
  std::vector<std::string> textPatterns;
};

constexpr const char* kPackageHelp = "the .kvp or .kvi file or their common base path";

}  // namespace

int runKvpTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress) {
  Settings s;
  CLI::App app("Lists, tests, prints, extracts and packs KV engine packages (.kvp data with a .kvi index).", "kvp");
  app.set_version_flag("--version", kKvpVersion);
  app.require_subcommand(1);
  // Lets a subcommand pass an option it does not know up to the main app, which is how --key works
  // after the command. Subcommands inherit this setting when they are added, so it has to come
  // before them.
  app.fallthrough();
  CLI::Option* keyOption =
      app.add_option("--key", s.key, "index key in hex (default: the key this kvp was built with)");
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("kvp: ") + e.what() + "\nRun 'kvp --help' or 'kvp COMMAND --help' for usage.\n";
  });

  CLI::App* list = app.add_subcommand("list", "List the entries: a table, or tab-separated lines with --tsv");
  list->add_option("PACKAGE", s.package, kPackageHelp)->required();
  list->add_flag("--tsv", s.tsv, "one line per entry: name, size, packed size, method, text flag");

  CLI::App* extract = app.add_subcommand("extract", "Unpack every entry, or the named ones, under DEST");
  extract->add_option("PACKAGE", s.package, kPackageHelp)->required();
  extract->add_option("DEST", s.dest, "folder to unpack into (made when missing)")->required();
  extract->add_option("NAME", s.names, "entries to unpack; * and ? match any bytes, / may stand for \\");
  extract->add_flag("--overwrite", s.overwrite, "replace existing files (they are kept otherwise)");

  CLI::App* test =
      app.add_subcommand("test", "Unpack every entry, or the named ones, without writing; name damaged ones");
  test->add_option("PACKAGE", s.package, kPackageHelp)->required();
  test->add_option("NAME", s.names, "entries to test; * and ? match any bytes");

  CLI::App* cat = app.add_subcommand("cat", "Write an entry's bytes to standard output");
  cat->add_option("PACKAGE", s.package, kPackageHelp)->required();
  cat->add_option("NAME", s.name, "the entry; with * or ? every matching entry, one after another")->required();

  CLI::App* pack = app.add_subcommand("pack", "Write a package from a folder's files, or from files and folders");
  pack->add_option("PACKAGE", s.package, "the package to write: base path, .kvp or .kvi")->required();
  pack->add_option("SOURCE", s.names,
                   "one folder (its files, named by their paths inside it), or files and folders named as given")
      ->required();
  pack->add_option("--method", s.method, "stored, gamma or lh7 (default); an entry that does not shrink is stored")
      ->check(CLI::IsMember({"stored", "gamma", "lh7"}));
  // Each --text takes one value only; otherwise the vector option would also swallow the PACKAGE
  // and SOURCE arguments after it.
  pack->add_option("--text", s.textPatterns, "mark entries whose names match as text (repeatable)")
      ->allow_extra_args(false);

  try {
    // CLI11 takes the arguments of a vector from its back, so they are passed in reverse order.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here as exceptions too, with code 0; CLI11's various error codes
    // all become kExitUsage.
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitUsage;
  }

  std::uint32_t key = kPackageIndexKey;
  // Counting the option tells a given key from the built-in default.
  if (keyOption->count() > 0) {
    const auto parsed = parseHexKey(s.key);
    if (!parsed) {
      err << "kvp: --key: " << s.key << " is not a hex number of 1 to 8 digits\n";
      return kExitUsage;
    }
    key = *parsed;
  }

  const std::string base = packageBase(s.package);
  if (pack->parsed()) {
    // The IsMember check has already refused other names, so the last branch can only mean "lh7".
    const PackMethod method = s.method == "stored"  ? PackMethod::kStored
                              : s.method == "gamma" ? PackMethod::kGamma
                                                    : PackMethod::kLh7;
    return packCommand(base, s.names, method, s.textPatterns, key, out, err);
  }

  PackageReader reader(base, key);
  if (!reader.isValid()) {
    err << "kvp: " << s.package << ": invalid package (data file missing or index missing or damaged)\n";
    return kExitUsage;
  }
  if (list->parsed()) return listCommand(reader, s.tsv, out);
  if (extract->parsed()) return extractCommand(reader, s.dest, s.names, s.overwrite, err, showProgress);
  // Built from the base, so the data file is named even when the index was given on the command
  // line.
  if (test->parsed()) return testCommand(reader, base + ".kvp", s.names, out, err);
  // One subcommand is required and the others have returned, so this is cat.
  return catCommand(reader, s.name, out, err);
}

}  // namespace varn::kvp
