// The pack command: collect the files, write the package, report each entry
// and the totals, or say why nothing was written.
#include <filesystem>

#include "kvpviewer/kvp_commands.h"
#include "kvpviewer/kvp_tool.h"
#include "kvpviewer/pack_sources.h"

namespace varn::kvp {

// Hands the inputs from collectPackSources to writePackage, and turns an error from either into a
// message on err and kExitSomeFailed. Only a successful write reaches the totals on out, which are
// summed from the entries writePackage returns rather than from the collected inputs.
int packCommand(const std::string& base, const std::vector<std::string>& sources, PackMethod method,
                const std::vector<std::string>& textPatterns, std::uint32_t key, std::ostream& out, std::ostream& err) {
  const PackSources collected = collectPackSources(sources, textPatterns, {base + ".kvp", base + ".kvi"});
  if (!collected.error.empty()) {
    err << "kvp: " << collected.error << "; nothing written\n";
    return kExitSomeFailed;
  }
  const PackResult result = writePackage(base, collected.inputs, method, key);
  // Printed before the result is checked, so the warnings of a failed write are shown too.
  for (const std::string& w : result.warnings) err << "kvp: " << w << '\n';
  if (!result.ok) {
    err << "kvp: " << result.error << "; nothing written\n";
    return kExitSomeFailed;
  }
  // Both sums are 64 bits wide, so a total past 4 GB does not wrap.
  std::int64_t size = 0;
  std::int64_t packed = 0;
  for (const PackageEntry& e : result.entries) {
    size += e.unpackedSize;
    packed += e.packedSize;
  }
  out << "packed " << result.entries.size() << (result.entries.size() == 1 ? " file, " : " files, ") << size
      << " bytes into " << packed << " bytes: " << base << ".kvp, " << base << ".kvi\n";
  return kExitOk;
}

}  // namespace varn::kvp
