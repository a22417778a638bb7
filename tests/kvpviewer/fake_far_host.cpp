// The recording host functions. FAR's host functions take no context, so the
// current host is reached through one pointer that each FakeFarHost sets.
#include "tests/kvpviewer/fake_far_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace varn::kvptest {
namespace {

// Loads the plug-in library and plays the host for it: the callbacks record what they are asked in
// the current FakeFarHost, and dialogs and message boxes with buttons take their answers from its
// queue. Constructing a FakeFarHost fills the startup record with these callbacks and makes that
// object current, so one must be alive whenever the plug-in calls back. A host made later takes
// over from an earlier one.
FakeFarHost* gCurrentHost = nullptr;

HostAnswer nextAnswer(FakeFarHost& host, const char* what) {
  if (host.answers.empty()) {
    // This marks the test as failed without ending it; the plug-in gets result 0 and carries on.
    ADD_FAILURE() << "the plug-in asked for an unscripted " << what;
    return {};
  }
  HostAnswer a = std::move(host.answers.front());
  host.answers.pop_front();
  // The answer has already left the queue, so an action can add further answers or change files
  // before the plug-in sees the result.
  if (a.action) a.action();
  return a;
}

template <typename T>
T resolve(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("KVPViewer does not export ") + name);
  return reinterpret_cast<T>(symbol);
}

KvpViewerExports load() {
  // RTLD_NOW binds the library's undefined functions here, so a missing one fails the load and not
  // some later call. The library is not closed again, which keeps the resolved pointers valid.
  void* library = dlopen(KVPVIEWER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(std::string("cannot load KVPViewer: ") + dlerror());
  KvpViewerExports e{};
  e.SetStartupInfo = resolve<decltype(e.SetStartupInfo)>(library, "SetStartupInfo");
  e.GetPluginInfo = resolve<decltype(e.GetPluginInfo)>(library, "GetPluginInfo");
  e.OpenPlugin = resolve<decltype(e.OpenPlugin)>(library, "OpenPlugin");
  e.OpenFilePlugin = resolve<decltype(e.OpenFilePlugin)>(library, "OpenFilePlugin");
  e.ClosePlugin = resolve<decltype(e.ClosePlugin)>(library, "ClosePlugin");
  e.GetFindData = resolve<decltype(e.GetFindData)>(library, "GetFindData");
  e.FreeFindData = resolve<decltype(e.FreeFindData)>(library, "FreeFindData");
  e.SetDirectory = resolve<decltype(e.SetDirectory)>(library, "SetDirectory");
  e.GetOpenPluginInfo = resolve<decltype(e.GetOpenPluginInfo)>(library, "GetOpenPluginInfo");
  e.GetFiles = resolve<decltype(e.GetFiles)>(library, "GetFiles");
  e.DeleteFiles = resolve<decltype(e.DeleteFiles)>(library, "DeleteFiles");
  return e;
}

}  // namespace

struct HostFunctions {
  static int KVP_WINAPI message(int moduleNumber, std::uint32_t flags, const char* helpTopic, const char* const* lines,
                                int lineCount, int buttonCount) {
    FakeFarHost& host = *gCurrentHost;
    HostCall c(HostCall::kMessage);
    c.moduleNumber = moduleNumber;
    c.flags = flags;
    c.hasHelpTopic = helpTopic != nullptr;
    for (int i = 0; i < lineCount; ++i) c.lines.emplace_back(lines[i]);
    c.buttonCount = buttonCount;
    // Recorded before the answer is taken, so an action already finds this call in calls.
    host.calls.push_back(c);
    // A box without buttons only shows progress and returns at once.
    return buttonCount == 0 ? -1 : nextAnswer(host, "message box").result;
  }

  static int KVP_WINAPI dialog(int moduleNumber, int left, int top, int right, int bottom, const char* helpTopic,
                               far::DialogItem* items, int itemCount) {
    FakeFarHost& host = *gCurrentHost;
    HostCall c(HostCall::kDialog);
    c.moduleNumber = moduleNumber;
    c.hasHelpTopic = helpTopic != nullptr;
    c.left = left, c.top = top, c.right = right, c.bottom = bottom;
    c.items.assign(items, items + itemCount);
    host.calls.push_back(c);
    HostAnswer a = nextAnswer(host, "dialog");
    // The text goes into the third item of the plug-in's own array, where it can read it after the
    // call. The recorded items were copied earlier and keep what the plug-in passed in.
    if (!a.editText.empty() && itemCount > 2) {
      std::strncpy(items[2].data, a.editText.c_str(), sizeof items[2].data - 1);
    }
    return a.result;
  }

  static const char* KVP_WINAPI getMsg(int moduleNumber, int) {
    HostCall c(HostCall::kGetMsg);
    c.moduleNumber = moduleNumber;
    gCurrentHost->calls.push_back(c);
    return "";
  }

  static far::Handle KVP_WINAPI saveScreen(int left, int top, int right, int bottom) {
    HostCall c(HostCall::kSaveScreen);
    c.left = left, c.top = top, c.right = right, c.bottom = bottom;
    gCurrentHost->calls.push_back(c);
    // A made-up handle the tests recognise; it is never dereferenced.
    return reinterpret_cast<far::Handle>(std::intptr_t{0x5C4EE2});  // NOLINT(performance-no-int-to-ptr)
  }

  static void KVP_WINAPI restoreScreen(far::Handle screen) {
    HostCall c(HostCall::kRestoreScreen);
    // The handle from saveScreen, 0x5C4EE2, fits in an int, so the narrowing keeps it whole and a
    // test can compare left with it.
    c.left = static_cast<int>(reinterpret_cast<std::intptr_t>(screen));  // the handle given back
    gCurrentHost->calls.push_back(c);
  }
};

FakeFarHost::FakeFarHost() {
  info_.structSize = sizeof info_;
  std::strcpy(info_.moduleName, "KVPViewer");
  info_.moduleNumber = kModuleNumber;
  info_.message = &HostFunctions::message;
  info_.dialog = &HostFunctions::dialog;
  info_.getMsg = &HostFunctions::getMsg;
  info_.saveScreen = &HostFunctions::saveScreen;
  info_.restoreScreen = &HostFunctions::restoreScreen;
  gCurrentHost = this;
}

FakeFarHost::~FakeFarHost() {
  // If a newer host has taken over, its pointer must stay.
  if (gCurrentHost == this) gCurrentHost = nullptr;
}

std::vector<HostCall> FakeFarHost::callsOf(HostCall::Kind kind) const {
  std::vector<HostCall> out;
  for (const HostCall& c : calls) {
    if (c.kind == kind) out.push_back(c);
  }
  return out;
}

const KvpViewerExports& loadKvpViewer() {
  // The first call loads the library and later calls reuse the result. If load throws, the static
  // stays uninitialised and the next call tries again.
  static const KvpViewerExports exports = load();
  return exports;
}

}  // namespace varn::kvptest
