// Listing a package directory as panel items, moving between directories and
// copying items out with the host's dialogs and message boxes. File-system
// paths are built only through the safe-path helper.
#include "kvpviewer/plugin/panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "kvpviewer/plugin/platform.h"
#include "kvpviewer/safe_path.h"

namespace varn::kvp {
namespace {

// Turns the package's flat entry names into a browsable tree and writes chosen items to disk. The
// listing keeps the entries whose names start with currentDirectory_ and cuts the rest at its next
// backslash, so changing directory just edits that prefix. Copying runs from getFiles through
// extractItem to extractFile or extractDirectory, and the latter calls extractItem again for what
// it finds inside. Browsing and copying share currentDirectory_, so a recursive copy that moves it
// down must move it back up. Failures travel upward as optional reasons, and getFiles puts them to
// the user.
constexpr const char* kTitle = "KV Package Viewer";
constexpr const char* kFormatName = "Copying into KV Package is NOT supported yet :(";
constexpr std::uint32_t kOpenPluginFlags = 15;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// N is deduced from the array, so the bound follows the field's size: a 600-character text in a
// 512-byte field keeps 511 characters and the terminator.
template <std::size_t N>
void copyText(char (&to)[N], std::string_view from) {
  const std::size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// The length is bounded by the field, so a name that fills it without a terminator is not read
// past its end.
std::string itemName(const far::PanelItem& item) {
  const char* name = item.findData.fileName;
  return std::string(name, strnlen(name, sizeof item.findData.fileName));
}

far::DialogItem dialogItem(int type, int left, int top, int right, int bottom, std::uint32_t flags,
                           std::string_view text) {
  far::DialogItem d{};
  d.type = type;
  d.left = left;
  d.top = top;
  d.right = right;
  d.bottom = bottom;
  d.flags = flags;
  copyText(d.data, text);
  return d;
}

// "Copy "name" to", or "Copy 3 file(s) and 1 directory(s) to".
std::string copyPrompt(const far::PanelItem* items, int count) {
  if (count == 1) return "Copy \"" + itemName(items[0]) + "\" to";
  int directories = 0;
  for (int i = 0; i < count; ++i) {
    if ((items[i].findData.attributes & far::kAttributeDirectory) != 0) ++directories;
  }
  // Whatever lacks the directory attribute counts as a file: 4 items with 1 directory give 3
  // files.
  const int files = count - directories;
  std::string prompt = "Copy ";
  if (files > 0) prompt += std::to_string(files) + " file(s)";
  if (files > 0 && directories > 0) prompt += " and ";
  if (directories > 0) prompt += std::to_string(directories) + " directory(s)";
  return prompt + " to";
}

}  // namespace

// Opens nothing yet. The host record is held by reference and must outlive the panel.
Panel::Panel(const far::StartupInfo& host, std::string packagePath, std::uint32_t indexKey)
    : host_(host), indexKey_(indexKey), packagePath_(std::move(packagePath)) {}

// Only a valid reader is stored, so a non-null reader_ is always usable. The panel keeps ownership
// of the returned pointer.
PackageReader* Panel::reader() {
  if (!reader_) {
    auto reader = std::make_unique<PackageReader>(packagePath_, indexKey_);
    if (!reader->isValid()) return nullptr;  // the next use tries again
    reader_ = std::move(reader);
  }
  return reader_.get();
}

std::vector<far::PanelItem> Panel::listCurrentDirectory() {
  std::vector<far::PanelItem> items;
  PackageReader* pkg = reader();
  if (pkg == nullptr) return items;
  // Names of the items added so far, upper-cased, so that a directory is
  // added once however many items the package holds.
  std::unordered_set<std::string> added;
  for (const PackageEntry* e : pkg->entriesInTableOrder()) {
    // The comparison is case-sensitive, which is why setDirectory upper-cases the prefix. At the
    // root the prefix is empty and every entry passes.
    if (e->name.compare(0, currentDirectory_.size(), currentDirectory_) != 0) continue;
    const std::string_view rest = std::string_view(e->name).substr(currentDirectory_.size());
    // In "DATA\", the entry "DATA\MAPS\A.TXT" leaves "MAPS\A.TXT": the backslash at 4 makes it the
    // directory "MAPS", shown as "Maps". "DATA\A.TXT" leaves no backslash and is listed as a file.
    const std::size_t slash = rest.find('\\');
    far::PanelItem item{};
    if (slash == std::string_view::npos) {
      item.findData.attributes = far::kAttributeCompressed;
      copyText(item.findData.fileName, rest);
      added.insert(upperCaseName(rest));
    } else {
      const std::string_view dir = rest.substr(0, slash);
      if (!added.insert(upperCaseName(dir)).second) continue;  // an item of that name is there already
      std::string shown(dir);
      for (std::size_t k = 1; k < shown.size(); ++k) shown[k] = lowerAscii(shown[k]);
      item.findData.attributes = far::kAttributeDirectory;
      copyText(item.findData.fileName, shown);
    }
    // A directory item carries the sizes of the first entry found beneath it, not a total.
    item.findData.sizeLow = static_cast<std::uint32_t>(e->unpackedSize);
    item.packSize = static_cast<std::uint32_t>(e->packedSize);
    items.push_back(item);
  }
  return items;
}

int Panel::getFindData(far::PanelItem** items, int* count) {
  *items = nullptr;
  *count = 0;
  if (reader() == nullptr) {
    showSystemError("Invalid package", "Error");
    return 0;
  }
  const std::vector<far::PanelItem> list = listCurrentDirectory();
  // An empty directory is a success with a null array and a count of 0, which freeItems accepts
  // because delete[] ignores null.
  if (!list.empty()) {
    *items = new far::PanelItem[list.size()];
    std::copy(list.begin(), list.end(), *items);
  }
  *count = static_cast<int>(list.size());
  return 1;
}

void Panel::freeItems(far::PanelItem* items) { delete[] items; }

// Edits the prefix without checking that the directory exists. extractDirectory relies on a name
// followed by ".." restoring the earlier value.
int Panel::setDirectory(const char* directory) {
  const std::string_view dir = directory == nullptr ? "" : directory;
  if (dir == "\\") {
    currentDirectory_.clear();
  } else if (dir == "..") {
    // The trailing backslash goes first so that rfind meets the one before it: "A\B\" becomes
    // "A\B", then "A\". "A\" has no earlier one and becomes the root, and the root stays as it is.
    if (!currentDirectory_.empty() && currentDirectory_.back() == '\\') currentDirectory_.pop_back();
    const std::size_t last = currentDirectory_.rfind('\\');
    currentDirectory_.resize(last == std::string::npos ? 0 : last + 1);
  } else {
    currentDirectory_ += dir;
    currentDirectory_ += '\\';
  }
  // The listing shows "Maps", so a name coming back from the panel has to become "MAPS" to match
  // as a prefix again.
  currentDirectory_ = upperCaseName(currentDirectory_);
  return 1;
}

// The host receives pointers into this panel's strings, so they hold only while the panel lives
// and those strings stay unchanged. The title is rebuilt here to follow the current directory.
void Panel::getOpenPluginInfo(far::OpenPluginInfo* info) {
  title_ = packagePath_ + "/" + currentDirectory_;
  info->structSize = sizeof(far::OpenPluginInfo);
  info->flags = kOpenPluginFlags;
  info->hostFile = packagePath_.c_str();
  info->curDir = currentDirectory_.c_str();
  info->format = kFormatName;
  info->panelTitle = title_.c_str();
}

// The positions in the array matter: 2 is the edit field read back below and 4 is the Copy button.
// An added or moved item must change these indexes and the count passed to the host.
bool Panel::askDestination(const far::PanelItem* items, int count, std::string& destination) const {
  far::DialogItem dialog[6] = {
      dialogItem(far::kDoubleBox, 3, 1, 72, 6, 0, "Extract from KV Package"),
      dialogItem(far::kText, 5, 2, 0, 0, 0, copyPrompt(items, count)),
      dialogItem(far::kEdit, 5, 3, 70, 3, far::kEditFieldFlags, destination),
      dialogItem(far::kText, 5, 4, 0, 0, far::kSeparatorFlags, ""),
      dialogItem(far::kButton, 0, 5, 0, 0, far::kCentredGroupFlags, "&Copy"),
      dialogItem(far::kButton, 0, 5, 0, 0, far::kCentredGroupFlags, "C&ancel"),
  };
  dialog[2].focus = 1;
  dialog[4].defaultButton = 1;
  const int closedBy = host_.dialog(host_.moduleNumber, -1, -1, 76, 8, nullptr, dialog, 6);
  // Any result but the Copy button counts as cancelling and leaves destination untouched.
  if (closedBy != 4) return false;
  dialog[2].data[sizeof dialog[2].data - 1] = '\0';
  destination = dialog[2].data;
  return true;
}

int Panel::getFiles(far::PanelItem* items, int count, const char* destinationPath, int operationMode) {
  CopyOperation copy;
  copy.silent = (operationMode & far::kOperationSilent) != 0;
  std::string destination = destinationPath == nullptr ? "" : destinationPath;
  // Joining with an empty name just adds a missing trailing separator. An empty destination is
  // left empty.
  if (!destination.empty()) destination = joinPath(destination, "");
  if (!copy.silent) {
    // The edit field holds 511 characters; a longer path would be cut and
    // name another folder.
    if (destination.size() >= sizeof(far::DialogItem::data)) return 0;
    if (!askDestination(items, count, destination)) return 0;
  }
  for (int i = 0; i < count; ++i) {
    // Repeats one item until it succeeds or the user gives up on it. Success clears its selection,
    // so ignored items and those not reached after an abort keep theirs.
    while (true) {
      const auto failure = extractItem(items[i], destination, copy);
      if (!failure) {
        items[i].flags &= ~far::kItemSelected;
        break;
      }
      const std::string name = itemName(items[i]);
      std::vector<const char*> lines = {kTitle, "Can't extract file", name.c_str()};
      if (!failure->empty()) lines.push_back(failure->c_str());
      // The host takes the last three lines as buttons, numbered from 0, so Retry is 0 and Abort
      // is 1. Any other result moves on to the next item.
      lines.insert(lines.end(), {"&Retry", "&Abort", "&Ignore"});
      const int button = host_.message(host_.moduleNumber, far::kMessageWarning, nullptr, lines.data(),
                                       static_cast<int>(lines.size()), 3);
      if (button == 0) continue;
      if (button == 1) return 0;
      break;
    }
  }
  return 1;
}

std::optional<std::string> Panel::extractItem(const far::PanelItem& item, const std::string& destination,
                                              CopyOperation& copy) {
  const std::string name = itemName(item);
  // This check comes before both branches, and nested items pass through here too, so no name
  // reaches joinPath unchecked.
  if (!isSafeComponent(name)) return std::string("Unsafe name: it would be written outside the destination");
  if ((item.findData.attributes & far::kAttributeDirectory) != 0) return extractDirectory(name, destination, copy);
  return extractFile(name, destination, copy.silent);
}

// A directory that exists already is a failure, unless this copy created it
// itself: a Retry after a failure inside it enters it again.
std::optional<std::string> Panel::extractDirectory(const std::string& name, const std::string& destination,
                                                   CopyOperation& copy) {
  const std::string path = joinPath(destination, name);
  if (createNewDirectory(path)) {
    copy.createdDirectories.insert(path);
  } else if (!copy.createdDirectories.contains(path)) {
    return std::string();
  }
  // listCurrentDirectory and extractFile both work from currentDirectory_, so the panel itself
  // steps inside. The failure return above comes before this step and needs no undoing.
  setDirectory(name.c_str());
  const std::vector<far::PanelItem> inner = listCurrentDirectory();
  int failures = 0;
  for (const far::PanelItem& item : inner) {
    // Inner failures are counted without asking. A subdirectory counts once: if two files fail in
    // B inside A, B reports 2 and A reports 1. A Retry then runs the whole of A again.
    if (extractItem(item, joinPath(path, ""), copy)) ++failures;
  }
  setDirectory("..");
  if (failures > 0) return std::to_string(failures) + " item(s) inside could not be extracted";
  return std::nullopt;
}

std::optional<std::string> Panel::extractFile(const std::string& name, const std::string& destination, bool silent) {
  PackageReader* pkg = reader();
  const std::string packageName = currentDirectory_ + name;
  if (pkg == nullptr || !pkg->contains(packageName)) return std::string();
  const std::string output = joinPath(destination, name);
  far::Handle screen = nullptr;
  if (!silent) {
    screen = host_.saveScreen(0, 0, -1, -1);
    const char* lines[] = {"Extraction from KV Package", output.c_str()};
    host_.message(host_.moduleNumber, 0, nullptr, lines, 2, 0);
  }
  const ExtractStatus status = pkg->extract(packageName, output);
  // The screen is restored before the status is examined, so every outcome removes the progress
  // box.
  if (!silent) host_.restoreScreen(screen);
  if (status == ExtractStatus::kDamaged || status == ExtractStatus::kWriteFailed) {
    std::string reason = describe(status);
    // Capitalises by ASCII arithmetic, 'd' to 'D', so the description must be non-empty and start
    // with a lower-case letter.
    reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    return reason;
  }
  if (status != ExtractStatus::kOk) return std::string();
  return std::nullopt;
}

}  // namespace varn::kvp
