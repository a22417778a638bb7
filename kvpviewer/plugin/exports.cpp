// The eleven functions FAR Manager calls, with C linkage. The startup record
// is the one process-wide piece of state: FAR hands it over once and the host
// functions in it take no context argument.
#include <cstring>
#include <string_view>

#include "build_keys.h"
#include "kvpviewer/plugin/far_host.h"
#include "kvpviewer/plugin/panel.h"

#ifdef _WIN32
// C linkage keeps C++ name mangling off the exported names, by which the host finds the functions.
#define KVP_EXPORT extern "C" __declspec(dllexport)
#else
#define KVP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using namespace varn;

// The static record starts zeroed, so its host function pointers are null until SetStartupInfo has
// run; message boxes and panels depend on that call coming first.
far::StartupInfo& startupInfo() {
  static far::StartupInfo info{};
  return info;
}

// Valid only for handles that OpenFilePlugin got from new. kInvalidHandle must not be passed, as
// it points to no panel.
kvp::Panel* panelOf(far::Handle handle) { return static_cast<kvp::Panel*>(handle); }

constexpr const char* kTitle = "KV Package Viewer";
// Has static lifetime because GetPluginInfo hands out its address, which must outlive that call.
const char* const kPluginMenu[] = {kTitle};

}  // namespace

// Copies the whole record by value, so the plug-in does not depend on the host keeping its own
// alive.
KVP_EXPORT void KVP_WINAPI SetStartupInfo(const far::StartupInfo* info) {
  std::memcpy(&startupInfo(), info, sizeof(far::StartupInfo));
}

KVP_EXPORT void KVP_WINAPI GetPluginInfo(far::PluginInfo* info) {
  info->structSize = sizeof(far::PluginInfo);
  info->flags = 0;
  info->diskMenuStrings = nullptr;
  info->diskMenuNumbers = nullptr;
  info->diskMenuStringsNumber = 0;
  info->pluginMenuStrings = kPluginMenu;
  info->pluginMenuStringsNumber = 1;
  info->pluginConfigStrings = nullptr;
  info->pluginConfigStringsNumber = 0;
  info->commandPrefix = nullptr;
}

// Shows an about box when chosen from the plug-ins menu. Every path returns the invalid handle,
// since there is no package to open a panel on.
KVP_EXPORT far::Handle KVP_WINAPI OpenPlugin(int openFrom, int /*item*/) {
  if (openFrom == far::kOpenFromPluginsMenu) {
    const char* lines[] = {kTitle, "Views and unpacks KV engine packages (.kvp/.kvi)", "&OK"};
    startupInfo().message(-1, 0, nullptr, lines, 3, 1);
  }
  return far::kInvalidHandle;
}

KVP_EXPORT far::Handle KVP_WINAPI OpenFilePlugin(const char* name, const unsigned char* /*data*/, int /*dataSize*/) {
  if (name == nullptr) return far::kInvalidHandle;
  const std::string_view path(name);
  // Five characters leave at least one in front of the extension: "a.kvp" gives the base path "a",
  // while a bare ".kvp" is refused.
  if (path.size() < 5) return far::kInvalidHandle;
  const std::string_view extension = path.substr(path.size() - 4);
  if (extension != ".kvp" && extension != ".kvi") return far::kInvalidHandle;
  // With the extension cut off, either file of the pair opens the same package. The host holds the
  // panel through the handle until ClosePlugin deletes it.
  return new kvp::Panel(startupInfo(), std::string(path.substr(0, path.size() - 4)), kPackageIndexKey);
}

KVP_EXPORT void KVP_WINAPI ClosePlugin(far::Handle handle) { delete panelOf(handle); }

KVP_EXPORT int KVP_WINAPI GetFindData(far::Handle handle, far::PanelItem** items, int* count, int /*mode*/) {
  return panelOf(handle)->getFindData(items, count);
}

// Needs no panel, because freeItems is static; items must be the array that GetFindData returned.
KVP_EXPORT void KVP_WINAPI FreeFindData(far::Handle /*handle*/, far::PanelItem* items, int /*count*/) {
  kvp::Panel::freeItems(items);
}

KVP_EXPORT int KVP_WINAPI SetDirectory(far::Handle handle, const char* directory, int /*mode*/) {
  return panelOf(handle)->setDirectory(directory);
}

KVP_EXPORT void KVP_WINAPI GetOpenPluginInfo(far::Handle handle, far::OpenPluginInfo* info) {
  panelOf(handle)->getOpenPluginInfo(info);
}

// The move flag is not passed on, so the panel handles a move request just like a copy.
KVP_EXPORT int KVP_WINAPI GetFiles(far::Handle handle, far::PanelItem* items, int count, int /*move*/,
                                   char* destination, int mode) {
  return panelOf(handle)->getFiles(items, count, destination, mode);
}

// Returns 0 to report failure after showing the message; neither the package nor the items are
// touched.
KVP_EXPORT int KVP_WINAPI DeleteFiles(far::Handle /*handle*/, far::PanelItem* /*items*/, int /*count*/, int /*mode*/) {
  const char* lines[] = {kTitle, "File deletion is not supported yet :(", "&OK"};
  startupInfo().message(startupInfo().moduleNumber, far::kMessageWarning, nullptr, lines, 3, 1);
  return 0;
}
