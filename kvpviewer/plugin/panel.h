// One opened package as a FAR panel: the reader (created by the first
// listing), the package path and the current directory inside the package,
// and the operations FAR calls on the panel: listing, changing directory,
// panel information and copying out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "kvpviewer/package_reader.h"
#include "kvpviewer/plugin/far_host.h"

namespace varn::kvp {

class Panel {
 public:
  // packagePath is the opened file's path without its extension. Paths of
  // any length are held.
  Panel(const far::StartupInfo& host, std::string packagePath, std::uint32_t indexKey);

  // GetFindData: 1 with a new item array (free with freeItems), or 0 after
  // reporting an invalid package.
  int getFindData(far::PanelItem** items, int* count);
  static void freeItems(far::PanelItem* items);
  // SetDirectory: "\\" is the root, ".." goes up, anything else goes down.
  int setDirectory(const char* directory);
  void getOpenPluginInfo(far::OpenPluginInfo* info);
  // GetFiles: copies items out to destination; 0 when cancelled or aborted.
  int getFiles(far::PanelItem* items, int count, const char* destination, int operationMode);

  const std::string& currentDirectory() const { return currentDirectory_; }

 private:
  // The reader, opened on first use; null when the package is invalid.
  PackageReader* reader();
  std::vector<far::PanelItem> listCurrentDirectory();
  bool askDestination(const far::PanelItem* items, int count, std::string& destination) const;
  // What one GetFiles call carries through its items: the silent setting and
  // the directories it created, which a Retry may enter again.
  struct CopyOperation {
    bool silent = false;
    std::unordered_set<std::string> createdDirectories;
  };
  // Extracts one panel item; returns nothing on success, otherwise a reason
  // (empty for the ordinary failures whose message names only the item).
  std::optional<std::string> extractItem(const far::PanelItem& item, const std::string& destination,
                                         CopyOperation& copy);
  std::optional<std::string> extractDirectory(const std::string& name, const std::string& destination,
                                              CopyOperation& copy);
  std::optional<std::string> extractFile(const std::string& name, const std::string& destination, bool silent);

  const far::StartupInfo& host_;
  std::uint32_t indexKey_;
  std::unique_ptr<PackageReader> reader_;
  std::string packagePath_;
  std::string currentDirectory_;  // upper case, ends in '\\' unless empty
  std::string title_;  // kept here so the pointer FAR receives stays valid
};

}  // namespace varn::kvp
