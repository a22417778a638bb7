// A stand-in for FAR Manager: loads the built KVPViewer library with dlopen,
// hands it a startup record whose host functions record every call and
// answer from a script, and exposes the plug-in's eleven exports.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "kvpviewer/plugin/far_host.h"

namespace varn::kvptest {

// The plug-in's exports, resolved from the loaded library.
struct KvpViewerExports {
  void(KVP_WINAPI* SetStartupInfo)(const far::StartupInfo*);
  void(KVP_WINAPI* GetPluginInfo)(far::PluginInfo*);
  far::Handle(KVP_WINAPI* OpenPlugin)(int, int);
  far::Handle(KVP_WINAPI* OpenFilePlugin)(const char*, const unsigned char*, int);
  void(KVP_WINAPI* ClosePlugin)(far::Handle);
  int(KVP_WINAPI* GetFindData)(far::Handle, far::PanelItem**, int*, int);
  void(KVP_WINAPI* FreeFindData)(far::Handle, far::PanelItem*, int);
  int(KVP_WINAPI* SetDirectory)(far::Handle, const char*, int);
  void(KVP_WINAPI* GetOpenPluginInfo)(far::Handle, far::OpenPluginInfo*);
  int(KVP_WINAPI* GetFiles)(far::Handle, far::PanelItem*, int, int, char*, int);
  int(KVP_WINAPI* DeleteFiles)(far::Handle, far::PanelItem*, int, int);
};

// Loads the library once per process; fails the test when it cannot.
const KvpViewerExports& loadKvpViewer();

struct HostCall {
  enum Kind { kMessage, kDialog, kSaveScreen, kRestoreScreen, kGetMsg };
  explicit HostCall(Kind k) : kind(k) {}
  Kind kind;
  int moduleNumber = 0;
  std::uint32_t flags = 0;
  bool hasHelpTopic = false;
  std::vector<std::string> lines;  // message lines (buttons last)
  int buttonCount = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // dialog position or saved area
  std::vector<far::DialogItem> items;  // dialog items as the plug-in passed them
};

// What the scripted host answers to the next message box with buttons or the
// next dialog; an action runs before the answer is given.
struct HostAnswer {
  int result = 0;
  std::string editText;  // dialogs: the destination field's text, if not empty
  std::function<void()> action;
};

class FakeFarHost {
 public:
  static constexpr int kModuleNumber = 42;

  FakeFarHost();
  ~FakeFarHost();

  const far::StartupInfo& startupInfo() const { return info_; }
  std::vector<HostCall> calls;
  std::deque<HostAnswer> answers;  // consumed by button boxes and dialogs

  std::vector<HostCall> callsOf(HostCall::Kind kind) const;

 private:
  friend struct HostFunctions;
  far::StartupInfo info_{};
};

}  // namespace varn::kvptest
