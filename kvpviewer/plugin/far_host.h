// Our own description of the parts of the FAR Manager 1.x plug-in interface
// that KVPViewer uses: the startup record with the host functions, the panel
// item, the dialog item and the two information records. On a 32-bit Windows
// build the records have FAR's sizes and offsets, which static assertions check.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define KVP_WINAPI __stdcall
#else
#define KVP_WINAPI
#endif

namespace varn::far {

// Records are packed to 2 bytes, as the host lays them out.
#pragma pack(push, 2)

using Handle = void*;
// The host marks an invalid handle with all bits set; it is compared, never dereferenced.
// NOLINTNEXTLINE(performance-no-int-to-ptr): the value is the host's, not ours to choose
inline Handle const kInvalidHandle = reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));

// Host functions. Message: (module number, flags, help topic, lines, line
// count, button count) -> chosen button or negative; the last button-count
// lines are the buttons. Dialog: (module number, left, top, right, bottom,
// help topic, items, item count) -> index of the item that closed it.
using MessageFn = int(KVP_WINAPI*)(int moduleNumber, std::uint32_t flags, const char* helpTopic,
                                   const char* const* lines, int lineCount, int buttonCount);
struct DialogItem;
using DialogFn = int(KVP_WINAPI*)(int moduleNumber, int left, int top, int right, int bottom, const char* helpTopic,
                                  DialogItem* items, int itemCount);
using GetMsgFn = const char*(KVP_WINAPI*)(int moduleNumber, int messageId);
using SaveScreenFn = Handle(KVP_WINAPI*)(int left, int top, int right, int bottom);
using RestoreScreenFn = void(KVP_WINAPI*)(Handle screen);
using OtherHostFn = void(KVP_WINAPI*)();  // host functions KVPViewer does not call

// The startup record; the plug-in keeps a copy of all of it.
struct StartupInfo {
  int structSize;
  char moduleName[260];
  int moduleNumber;
  const char* rootKey;
  OtherHostFn menu;
  DialogFn dialog;
  MessageFn message;
  GetMsgFn getMsg;
  OtherHostFn control;
  SaveScreenFn saveScreen;
  RestoreScreenFn restoreScreen;
  OtherHostFn moreFunctions[9];
};

// Message box flags.
inline constexpr std::uint32_t kMessageWarning = 1;

struct FileTime {
  std::uint32_t low;
  std::uint32_t high;
};

// The operating system's file-find data, attributes first.
struct FindData {
  std::uint32_t attributes;
  FileTime creationTime;
  FileTime lastAccessTime;
  FileTime lastWriteTime;
  std::uint32_t sizeHigh;
  std::uint32_t sizeLow;
  std::uint32_t reserved0;
  std::uint32_t reserved1;
  char fileName[260];
  char alternateFileName[14];
};

inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeCompressed = 0x800;

struct PanelItem {
  FindData findData;
  std::uint32_t packSizeHigh;
  std::uint32_t packSize;
  std::uint32_t flags;
  int numberOfLinks;
  char* description;
  char* owner;
  char** customColumnData;
  int customColumnNumber;
  std::uint32_t userData;
  std::uint32_t crc32;
  std::uintptr_t reserved[2];
};

inline constexpr std::uint32_t kItemSelected = 1u << 30;

// Dialog item types and flags that the copy dialog uses.
enum DialogItemType : int { kText = 0, kDoubleBox = 3, kEdit = 4, kButton = 7 };
inline constexpr std::uint32_t kEditFieldFlags = 0x40000;
inline constexpr std::uint32_t kSeparatorFlags = 0x10000;
inline constexpr std::uint32_t kCentredGroupFlags = 0x4000;

struct DialogItem {
  int type;
  int left;
  int top;
  int right;
  int bottom;
  int focus;
  int selected;
  std::uint32_t flags;
  int defaultButton;
  char data[512];
};

// Filled by GetPluginInfo.
struct PluginInfo {
  int structSize;
  std::uint32_t flags;
  const char* const* diskMenuStrings;
  int* diskMenuNumbers;
  int diskMenuStringsNumber;
  const char* const* pluginMenuStrings;
  int pluginMenuStringsNumber;
  const char* const* pluginConfigStrings;
  int pluginConfigStringsNumber;
  const char* commandPrefix;
};

// Filled by GetOpenPluginInfo.
struct OpenPluginInfo {
  int structSize;
  std::uint32_t flags;
  const char* hostFile;
  const char* curDir;
  const char* format;
  const char* panelTitle;
  const void* infoLines;
  int infoLinesNumber;
  const char* const* descrFiles;
  int descrFilesNumber;
  const void* panelModesArray;
  int panelModesNumber;
  int startPanelMode;
  int startSortMode;
  int startSortOrder;
  const void* keyBar;
  const char* shortcutData;
};

inline constexpr int kOpenFromPluginsMenu = 1;
inline constexpr int kOperationSilent = 1;  // bit 0 of the operation mode

#pragma pack(pop)

// Offsets that hold on every platform (no pointer comes before them).
static_assert(offsetof(PanelItem, findData.attributes) == 0);
static_assert(offsetof(PanelItem, findData.sizeLow) == 32);
static_assert(offsetof(PanelItem, findData.fileName) == 44);
static_assert(offsetof(PanelItem, packSize) == 322);
static_assert(offsetof(PanelItem, flags) == 326);
static_assert(sizeof(DialogItem) == 9 * 4 + 512);
static_assert(offsetof(StartupInfo, moduleNumber) == 264);

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(StartupInfo) == 336);
static_assert(sizeof(PanelItem) == 366);
static_assert(sizeof(PluginInfo) == 40);
static_assert(sizeof(OpenPluginInfo) == 68);
static_assert(offsetof(StartupInfo, dialog) == 276);
static_assert(offsetof(StartupInfo, message) == 280);
static_assert(offsetof(StartupInfo, getMsg) == 284);
static_assert(offsetof(StartupInfo, saveScreen) == 292);
static_assert(offsetof(StartupInfo, restoreScreen) == 296);
#endif

}  // namespace varn::far
