// KVPViewer driven as FAR drives it: the built library is loaded with dlopen
// and called through its exports, with a scripted host that answers dialogs
// and message boxes and records every call.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "build_keys.h"
#include "kvpviewer/package_writer.h"
#include "tests/kvpviewer/fake_far_host.h"
#include "tests/kvpviewer/support/package_builder.h"
#include "tests/kvpviewer/support/test_files.h"

namespace varn::kvptest {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Fields of the host's packed records may be misaligned: compare copies.
template <typename T>
T value(T field) {
  return field;
}

// Each test gets a new fixture, so the constructor hands the plugin the startup info of the new
// host_ before any other export is called. The destructor body runs before the members are
// destroyed, so the plugin closes its handles while host_ and dir_ still exist.
class KvpViewerHost : public ::testing::Test {
 protected:
  KvpViewerHost() : dir_(KVP_TEST_WORK_DIR), far_(loadKvpViewer()) { far_.SetStartupInfo(&host_.startupInfo()); }
  ~KvpViewerHost() override {
    for (far::Handle h : open_) far_.ClosePlugin(h);
  }

  // Writes a package and opens it as FAR would, through its ".kvp" file.
  far::Handle openPackage(const std::vector<TestEntry>& entries, const std::string& name = "game") {
    // The package is written under the name without extension, which yields the .kvp and .kvi
    // pair. The key must be the one the built plugin reads with.
    writePackage(dir_ / name, entries, kPackageIndexKey);
    return open(dir_ / (name + ".kvp"));
  }
  far::Handle open(const std::string& file) {
    // No file contents are passed (null and 0), so the plugin has only the name to decide by. Only
    // handles it really opened are remembered for closing.
    far::Handle h = far_.OpenFilePlugin(file.c_str(), nullptr, 0);
    if (h != far::kInvalidHandle) open_.push_back(h);
    return h;
  }

  // The map merges items of equal name, so a directory listed twice would not show in it. Tests
  // that care about duplicates also check the size of items.
  struct Listing {
    int result = 0;
    std::vector<far::PanelItem> items;
    std::map<std::string, std::uint32_t> attributes;  // name -> attributes
  };
  Listing list(far::Handle h) const {
    far::PanelItem* items = nullptr;
    int count = -1;
    Listing l;
    l.result = far_.GetFindData(h, &items, &count, 0);
    if (l.result == 1) {
      // The items are copied before FreeFindData gives the array back to the plugin. When the
      // result is not 1 there is no array to copy or free.
      l.items.assign(items, items + count);
      for (const far::PanelItem& i : l.items) l.attributes[i.findData.fileName] = i.findData.attributes;
      far_.FreeFindData(h, items, count);
    }
    return l;
  }
  // Finds an item by its exact displayed name in a fresh listing and returns it marked as
  // selected, as a user's choice would be. GetFiles clears that mark on items it has copied, which
  // lets tests see the outcome per item. If nothing matches, the test is marked as failed but goes
  // on with a zeroed item.
  far::PanelItem item(far::Handle h, const std::string& name) {
    for (const far::PanelItem& i : list(h).items) {
      if (name == i.findData.fileName) {
        far::PanelItem selected = i;
        selected.flags |= far::kItemSelected;
        return selected;
      }
    }
    ADD_FAILURE() << "no item " << name;
    return {};
  }
  std::string currentDirectory(far::Handle h) const {
    far::OpenPluginInfo info{};
    far_.GetOpenPluginInfo(h, &info);
    // The conversion to std::string copies the text, so the result can be compared after the panel
    // has moved on.
    return info.curDir;
  }
  int getFiles(far::Handle h, std::vector<far::PanelItem>& items, const std::string& dest, int mode) const {
    // GetFiles takes a writable path, so it gets a copy and the caller's string cannot change. The
    // items are passed directly, so that changes to their flags reach the test.
    std::string buffer = dest;
    return far_.GetFiles(h, items.data(), static_cast<int>(items.size()), 0, buffer.data(), mode);
  }
  // Queues the reply to one dialog or message box; replies are used in the order they were queued.
  // For a box with buttons the result is the button's position, such as 0 Retry, 1 Abort, 2
  // Ignore. For the copy dialog it is the index of the dialog item, 4 for Copy and 5 for Cancel.
  // The action runs when the reply is given, so it can change the disk between a failure and the
  // retry.
  void answer(int result, std::function<void()> action = {}) {
    host_.answers.push_back({result, "", std::move(action)});
  }

  ScratchDir dir_;
  FakeFarHost host_;
  const KvpViewerExports& far_;
  std::vector<far::Handle> open_;
};

// "A\\" and "a\\" differ in case on purpose: they must merge into one directory. The root then
// shows three items: A, Sounds and TOP.TXT.
const std::vector<TestEntry> kTree = {
    storedEntry("A\\B.TXT", bytesOf("bee")),
    storedEntry("a\\d.txt", bytesOf("dee!")),
    storedEntry("Sounds\\X", bytesOf("sound x")),
    storedEntry("A\\DEEP\\E.TXT", bytesOf("deep")),
    storedEntry("TOP.TXT", bytesOf("top of the tree"), 1),
};

TEST_F(KvpViewerHost, PluginInfoAndAboutBox) {
  far::PluginInfo info{};
  far_.GetPluginInfo(&info);
  EXPECT_EQ(value(info.structSize), static_cast<int>(sizeof(far::PluginInfo)));
  EXPECT_EQ(value(info.flags), 0u);
  EXPECT_EQ(value(info.diskMenuStringsNumber), 0);
  EXPECT_EQ(value(info.pluginConfigStringsNumber), 0);
  // This stops the test before the string array is indexed, should the plugin offer no menu
  // string.
  ASSERT_EQ(info.pluginMenuStringsNumber, 1);
  EXPECT_STREQ(info.pluginMenuStrings[0], "KV Package Viewer");

  EXPECT_EQ(far_.OpenPlugin(0, 0), far::kInvalidHandle);
  // Opening from anywhere but the plugins menu shows nothing, so no reply is queued for the first
  // call. The second call shows the about box and still returns no panel handle.
  EXPECT_TRUE(host_.calls.empty());
  answer(0);
  EXPECT_EQ(far_.OpenPlugin(far::kOpenFromPluginsMenu, 0), far::kInvalidHandle);
  ASSERT_EQ(host_.calls.size(), 1u);
  const HostCall& about = host_.calls[0];
  EXPECT_EQ(about.kind, HostCall::kMessage);
  EXPECT_EQ(about.moduleNumber, -1);
  EXPECT_EQ(about.flags, 0u);
  EXPECT_FALSE(about.hasHelpTopic);
  // The lines hold the title, then the text, then the buttons, and buttonCount tells how many of
  // the last lines are buttons. The box here has one line of each.
  ASSERT_EQ(about.lines.size(), 3u);
  EXPECT_EQ(about.lines[0], "KV Package Viewer");
  EXPECT_FALSE(about.lines[1].empty());
  EXPECT_EQ(about.lines[2], "&OK");
  EXPECT_EQ(about.buttonCount, 1);
}

TEST_F(KvpViewerHost, OpensOnlyLowerCaseKvpAndKviNames) {
  writePackage(dir_ / "data", kTree, kPackageIndexKey);
  for (const char* name : {"DATA.KVP", "data.Kvp", "data.kv", "data.zip"}) {
    EXPECT_EQ(far_.OpenFilePlugin((dir_ / name).c_str(), nullptr, 0), far::kInvalidHandle) << name;
  }
  // The extension alone is refused, since nothing is left for the package name. One character
  // before it is enough, as "x.kvi" shows.
  EXPECT_EQ(far_.OpenFilePlugin(".kvp", nullptr, 0), far::kInvalidHandle);
  far::Handle kvp = open(dir_ / "data.kvp");
  far::Handle kvi = open(dir_ / "data.kvi");
  far::Handle shortest = open("x.kvi");
  ASSERT_NE(kvp, far::kInvalidHandle);
  ASSERT_NE(kvi, far::kInvalidHandle);
  // No such package was written. Opening checks only the name, and the files are first needed when
  // the panel is listed.
  EXPECT_NE(shortest, far::kInvalidHandle);
  // Either file of the pair leads to the same package, because the plugin drops the extension and
  // keeps the common base path, which is also reported as hostFile.
  EXPECT_EQ(list(kvp).attributes, list(kvi).attributes);

  far::OpenPluginInfo info{};
  far_.GetOpenPluginInfo(kvi, &info);
  EXPECT_EQ(value(info.structSize), static_cast<int>(sizeof(far::OpenPluginInfo)));
  EXPECT_EQ(value(info.flags), 15u);
  EXPECT_EQ(std::string(info.hostFile), dir_ / "data");
  EXPECT_STREQ(info.curDir, "");
  EXPECT_STREQ(info.format, "Copying into KV Package is NOT supported yet :(");
  // The title is the base path, a slash and the current directory, which is empty at the root.
  // Inside Sounds it ends in "/SOUNDS\\".
  EXPECT_EQ(std::string(info.panelTitle), dir_ / "data" + "/");
}

TEST_F(KvpViewerHost, ListsDirectoriesOnceAndFilesWithTheirSizes) {
  far::Handle h = openPackage(kTree);
  const Listing root = list(h);
  ASSERT_EQ(root.result, 1);
  const std::map<std::string, std::uint32_t> expected = {
      {"A", far::kAttributeDirectory}, {"Sounds", far::kAttributeDirectory}, {"TOP.TXT", far::kAttributeCompressed}};
  EXPECT_EQ(root.attributes, expected);
  // The map above would hide a directory that was listed once per entry, so the number of items is
  // checked as well.
  EXPECT_EQ(root.items.size(), 3u);
  for (const far::PanelItem& i : root.items) {
    if (std::string(i.findData.fileName) == "TOP.TXT") {
      EXPECT_EQ(value(i.findData.sizeLow), 15u);
      EXPECT_EQ(value(i.packSize), 15u);
    }
    if (std::string(i.findData.fileName) == "Sounds") {
      // A directory has no entry of its own in the package, so its item carries the sizes of an
      // entry below it.
      EXPECT_EQ(value(i.findData.sizeLow), 7u);  // the sizes of SOUNDS\X
    }
    EXPECT_EQ(value(i.flags), 0u);
  }

  EXPECT_EQ(far_.SetDirectory(h, "Sounds", 0), 1);
  // Directories are displayed as "Sounds" but kept in upper case in the current path, and
  // SetDirectory accepts them in any case, as "a" and "Deep" show below.
  EXPECT_EQ(currentDirectory(h), "SOUNDS\\");
  EXPECT_EQ(list(h).attributes, (std::map<std::string, std::uint32_t>{{"X", far::kAttributeCompressed}}));
  far::OpenPluginInfo info{};
  far_.GetOpenPluginInfo(h, &info);
  EXPECT_EQ(std::string(info.panelTitle), dir_ / "game" + "/SOUNDS\\");

  // A lone backslash leads straight back to the root, whatever the depth, while ".." goes up one
  // level.
  far_.SetDirectory(h, "\\", 0);
  far_.SetDirectory(h, "a", 0);
  far_.SetDirectory(h, "Deep", 0);
  EXPECT_EQ(currentDirectory(h), "A\\DEEP\\");
  EXPECT_EQ(list(h).attributes, (std::map<std::string, std::uint32_t>{{"E.TXT", far::kAttributeCompressed}}));
  far_.SetDirectory(h, "..", 0);
  EXPECT_EQ(currentDirectory(h), "A\\");
  EXPECT_EQ(list(h).attributes.size(), 3u);  // B.TXT, D.TXT, Deep
  far_.SetDirectory(h, "..", 0);
  EXPECT_EQ(currentDirectory(h), "");
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(KvpViewerHost, CopyDialogThenProgressAroundEachFile) {
  far::Handle h = openPackage(kTree);
  std::vector<far::PanelItem> items = {item(h, "TOP.TXT")};
  const std::string edited = dir_ / "elsewhere";
  fs::create_directory(edited);
  // Result 4 presses Copy, and the second field replaces the path in the edit field. The copy must
  // go to this path and not to the one first offered.
  host_.answers.push_back({4, edited, {}});
  EXPECT_EQ(getFiles(h, items, dir_ / "shown", 0), 1);

  // The four calls are the dialog, saving the screen, the progress message and restoring the
  // screen. The progress message has no buttons, so the single queued reply is enough.
  ASSERT_EQ(host_.calls.size(), 4u);
  const HostCall& d = host_.calls[0];
  ASSERT_EQ(d.kind, HostCall::kDialog);
  EXPECT_EQ(d.moduleNumber, FakeFarHost::kModuleNumber);
  // FAR centres a dialog whose left and top are -1 and takes the other two numbers as width and
  // height. In 76 by 8 cells the double box leaves three columns and one row free on each side: 76
  // - 1 - 3 = 72 and 8 - 1 - 1 = 6.
  EXPECT_EQ(std::vector<int>({d.left, d.top, d.right, d.bottom}), std::vector<int>({-1, -1, 76, 8}));
  ASSERT_EQ(d.items.size(), 6u);
  EXPECT_EQ(d.items[0].type, far::kDoubleBox);
  EXPECT_EQ(std::vector<int>({d.items[0].left, d.items[0].top, d.items[0].right, d.items[0].bottom}),
            std::vector<int>({3, 1, 72, 6}));
  EXPECT_STREQ(d.items[0].data, "Extract from KV Package");
  EXPECT_EQ(d.items[1].type, far::kText);
  EXPECT_STREQ(d.items[1].data, "Copy \"TOP.TXT\" to");
  EXPECT_EQ(d.items[2].type, far::kEdit);
  EXPECT_EQ(d.items[2].focus, 1);
  EXPECT_EQ(d.items[2].flags, far::kEditFieldFlags);
  EXPECT_EQ(std::vector<int>({d.items[2].left, d.items[2].top, d.items[2].right}), std::vector<int>({5, 3, 70}));
  // The offered path gets a slash at its end, though the caller passed none.
  EXPECT_EQ(std::string(d.items[2].data), dir_ / "shown" + "/");
  EXPECT_EQ(d.items[3].flags, far::kSeparatorFlags);
  EXPECT_EQ(d.items[4].type, far::kButton);
  EXPECT_EQ(d.items[4].defaultButton, 1);
  EXPECT_EQ(d.items[4].flags, far::kCentredGroupFlags);
  EXPECT_STREQ(d.items[4].data, "&Copy");
  EXPECT_STREQ(d.items[5].data, "C&ancel");
  EXPECT_EQ(d.items[5].defaultButton, 0);

  // The edited path had no slash at its end, so the plugin must add one when it joins the file
  // name.
  const std::string output = edited + "/TOP.TXT";
  EXPECT_EQ(host_.calls[1].kind, HostCall::kSaveScreen);
  EXPECT_EQ(std::vector<int>({host_.calls[1].left, host_.calls[1].top, host_.calls[1].right, host_.calls[1].bottom}),
            std::vector<int>({0, 0, -1, -1}));
  const HostCall& progress = host_.calls[2];
  EXPECT_EQ(progress.kind, HostCall::kMessage);
  EXPECT_EQ(progress.flags, 0u);
  EXPECT_EQ(progress.buttonCount, 0);
  EXPECT_EQ(progress.lines, (std::vector<std::string>{"Extraction from KV Package", output}));
  EXPECT_EQ(host_.calls[3].kind, HostCall::kRestoreScreen);
  EXPECT_EQ(host_.calls[3].left, 0x5C4EE2);

  EXPECT_EQ(readFile(output), bytesOf("top of the tree"));
  EXPECT_FALSE(fs::exists(dir_ / "shown"));
  // A cleared selection mark is how the plugin tells FAR that this item was copied.
  EXPECT_EQ(items[0].flags & far::kItemSelected, 0u);
}

TEST_F(KvpViewerHost, PromptCountsFilesAndDirectoriesAndCancelCopiesNothing) {
  far::Handle h = openPackage(kTree);
  const struct {
    std::vector<std::string> names;
    const char* prompt;
  } cases[] = {
      {{"A", "Sounds", "TOP.TXT"}, "Copy 1 file(s) and 2 directory(s) to"},
      {{"A", "Sounds"}, "Copy 2 directory(s) to"},
      {{"A"}, "Copy \"A\" to"},
  };
  // A single item is named in the prompt, whether it is a file or a directory. Several items are
  // counted by kind, and a kind that does not occur is left out.
  for (const auto& c : cases) {
    std::vector<far::PanelItem> items;
    for (const std::string& n : c.names) items.push_back(item(h, n));
    // The host records calls for the whole test, so the list is emptied before each round to make
    // the count of one hold.
    host_.calls.clear();
    answer(5);  // Cancel
    EXPECT_EQ(getFiles(h, items, dir_.path(), 0), 0);
    ASSERT_EQ(host_.calls.size(), 1u);
    EXPECT_STREQ(host_.calls[0].items[1].data, c.prompt);
  }
  // The root holds just one file, so the same item is passed twice. The prompt counts the items it
  // is given, not distinct names.
  std::vector<far::PanelItem> two = {item(h, "TOP.TXT"), item(h, "TOP.TXT")};
  host_.calls.clear();
  answer(5);
  EXPECT_EQ(getFiles(h, two, dir_.path(), 0), 0);
  EXPECT_STREQ(host_.calls[0].items[1].data, "Copy 2 file(s) to");
  EXPECT_FALSE(fs::exists(dir_ / "TOP.TXT"));
  EXPECT_FALSE(fs::exists(dir_ / "A"));
}

TEST_F(KvpViewerHost, SilentCopyMakesRealDirectoriesAndShowsNothing) {
  far::Handle h = openPackage(kTree);
  std::vector<far::PanelItem> items = {item(h, "A"), item(h, "Sounds")};
  const std::string dest = dir_ / "out";
  fs::create_directory(dest);
  // No reply is queued, because a silent copy without failures asks nothing. It also leaves out
  // the progress message, so the host sees no call at all.
  EXPECT_EQ(getFiles(h, items, dest, far::kOperationSilent), 1);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(readFile(dest + "/A/B.TXT"), bytesOf("bee"));
  EXPECT_EQ(readFile(dest + "/A/D.TXT"), bytesOf("dee!"));
  // The nested directory is created under its displayed name, "Deep", while the file names are in
  // upper case.
  EXPECT_EQ(readFile(dest + "/A/Deep/E.TXT"), bytesOf("deep"));
  EXPECT_EQ(readFile(dest + "/Sounds/X"), bytesOf("sound x"));
  // Copying a directory moves the panel's current directory into it, so the plugin must restore
  // the starting place afterwards.
  EXPECT_EQ(currentDirectory(h), "");  // back where the copy started
  for (const far::PanelItem& i : items) EXPECT_EQ(i.flags & far::kItemSelected, 0u);
}

TEST_F(KvpViewerHost, CopiesOutWhatKvpPacked) {
  const std::vector<std::uint8_t> text = sampleText(50000, 41);
  const std::vector<std::uint8_t> binary = sampleBinary(40000, 42);
  writeFile(dir_ / "text", text);
  writeFile(dir_ / "binary", binary);
  // The second round writes over the same package path and opens a new handle. The handle of the
  // first round stays in open_ until the fixture ends.
  for (auto method : {kvp::PackMethod::kLh7, kvp::PackMethod::kGamma}) {
    const std::vector<kvp::PackInput> inputs = {{"DATA\\STORY.TXT", dir_ / "text", false},
                                                {"LEVEL.BIN", dir_ / "binary", false}};
    ASSERT_TRUE(kvp::writePackage(dir_ / "packed", inputs, method, kPackageIndexKey).ok);
    far::Handle h = open(dir_ / "packed.kvp");
    std::vector<far::PanelItem> items = {item(h, "Data"), item(h, "LEVEL.BIN")};
    // Each method needs its own destination, because copying the directory Data fails where it
    // already exists.
    const std::string dest = dir_ / (method == kvp::PackMethod::kLh7 ? "lh7" : "gamma");
    fs::create_directory(dest);
    EXPECT_EQ(getFiles(h, items, dest, far::kOperationSilent), 1);
    EXPECT_TRUE(readFile(dest + "/Data/STORY.TXT") == text);
    EXPECT_TRUE(readFile(dest + "/LEVEL.BIN") == binary);
  }
}

TEST_F(KvpViewerHost, RetryTriesTheSameItemAgain) {
  far::Handle h = openPackage(kTree);
  std::vector<far::PanelItem> items = {item(h, "TOP.TXT")};
  const std::string dest = dir_ / "later";  // missing until the user has seen the failure
  // The folder appears while the first box is being answered, so the retry succeeds and no second
  // reply is needed.
  answer(0, [&] { fs::create_directory(dest); });
  EXPECT_EQ(getFiles(h, items, dest, far::kOperationSilent), 1);
  const auto boxes = host_.callsOf(HostCall::kMessage);
  ASSERT_EQ(boxes.size(), 1u);
  // Silent mode suppresses the dialog and the progress message, but failures are still shown.
  EXPECT_EQ(boxes[0].flags, far::kMessageWarning);
  EXPECT_EQ(boxes[0].moduleNumber, FakeFarHost::kModuleNumber);
  EXPECT_EQ(boxes[0].lines, (std::vector<std::string>{"KV Package Viewer", "Can't extract file", "TOP.TXT", "&Retry",
                                                      "&Abort", "&Ignore"}));
  EXPECT_EQ(boxes[0].buttonCount, 3);
  EXPECT_EQ(readFile(dest + "/TOP.TXT"), bytesOf("top of the tree"));
  EXPECT_EQ(items[0].flags & far::kItemSelected, 0u);
}

TEST_F(KvpViewerHost, AbortStopsAndIgnoreGoesOn) {
  far::Handle h = openPackage(kTree);
  const std::string dest = dir_ / "dest";
  fs::create_directories(dest + "/A");  // copying directory A fails: it exists

  std::vector<far::PanelItem> items = {item(h, "A"), item(h, "TOP.TXT")};
  answer(1);  // Abort
  EXPECT_EQ(getFiles(h, items, dest, far::kOperationSilent), 0);
  EXPECT_FALSE(fs::exists(dest + "/TOP.TXT"));
  // Abort returns 0 and leaves both items selected: the one that failed and the one that was never
  // reached.
  EXPECT_NE(items[0].flags & far::kItemSelected, 0u);
  EXPECT_NE(items[1].flags & far::kItemSelected, 0u);

  answer(2);  // Ignore
  // The same vector is passed again with both marks still set. Ignore lets the copy return 1, yet
  // A keeps its mark because it was not copied.
  EXPECT_EQ(getFiles(h, items, dest, far::kOperationSilent), 1);
  EXPECT_TRUE(fs::exists(dest + "/TOP.TXT"));
  EXPECT_NE(items[0].flags & far::kItemSelected, 0u);
  EXPECT_EQ(items[1].flags & far::kItemSelected, 0u);
  // One box came from each of the two copies, since the calls were not cleared in between.
  EXPECT_EQ(host_.callsOf(HostCall::kMessage).size(), 2u);
}

TEST_F(KvpViewerHost, DeleteIsRefusedWithAWarning) {
  far::Handle h = openPackage(kTree);
  std::vector<far::PanelItem> items = {item(h, "TOP.TXT")};
  answer(0);
  // The refusal returns 0, so FAR does not take the file as deleted, and the box needs one reply
  // for its only button.
  EXPECT_EQ(far_.DeleteFiles(h, items.data(), 1, 0), 0);
  ASSERT_EQ(host_.calls.size(), 1u);
  EXPECT_EQ(host_.calls[0].flags, far::kMessageWarning);
  EXPECT_EQ(host_.calls[0].moduleNumber, FakeFarHost::kModuleNumber);
  EXPECT_EQ(host_.calls[0].lines,
            (std::vector<std::string>{"KV Package Viewer", "File deletion is not supported yet :(", "&OK"}));
  EXPECT_EQ(host_.calls[0].buttonCount, 1);
  EXPECT_TRUE(fs::exists(dir_ / "game.kvp"));
}

TEST_F(KvpViewerHost, InvalidPackageIsReportedAndTheNextListingTriesAgain) {
  // Neither file exists yet, but the name is acceptable, so a handle is returned and the failure
  // shows up only in the listing.
  far::Handle h = open(dir_ / "late.kvi");
  ASSERT_NE(h, far::kInvalidHandle);
  testing::internal::CaptureStderr();
  EXPECT_EQ(list(h).result, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Invalid package\n");
  // The error goes to stderr, not to a message box, so listing an invalid package never waits for
  // a reply.
  EXPECT_TRUE(host_.calls.empty());

  writePackage(dir_ / "late", kTree, kPackageIndexKey);
  // The same handle works once the files are there: a failed load is not remembered, and the next
  // listing reads the package again.
  EXPECT_EQ(list(h).result, 1);
  EXPECT_EQ(list(h).items.size(), 3u);
}

TEST_F(KvpViewerHost, UnsafeNamesAreNeverWritten) {
  // Only a backslash separates directories inside a package. The first name therefore shows up as
  // a directory called "..", while the second, having only slashes, is a single file name.
  far::Handle h = openPackage({storedEntry("..\\ESCAPED.TXT", bytesOf("x")),
                               storedEntry("SUB/../../SLASH.TXT", bytesOf("x")), storedEntry("OK.TXT", bytesOf("ok"))});
  // The destination lies one level below jail, so that a file written through ".." would still
  // land inside the scratch directory, where the test looks for it.
  const std::string dest = dir_ / "jail/in";
  fs::create_directories(dest);
  std::vector<far::PanelItem> items = list(h).items;
  ASSERT_EQ(items.size(), 3u);  // "..", "SUB/../../SLASH.TXT" and OK.TXT
  answer(2);
  answer(2);
  EXPECT_EQ(getFiles(h, items, dest, far::kOperationSilent), 1);
  const auto boxes = host_.callsOf(HostCall::kMessage);
  ASSERT_EQ(boxes.size(), 2u);
  for (const HostCall& b : boxes) {
    ASSERT_GE(b.lines.size(), 4u);
    EXPECT_EQ(b.lines[1], "Can't extract file");
    EXPECT_NE(b.lines[3].find("Unsafe name"), std::string::npos);
  }
  EXPECT_EQ(readFile(dest + "/OK.TXT"), bytesOf("ok"));
  EXPECT_FALSE(fs::exists(dir_ / "jail/ESCAPED.TXT"));
  EXPECT_FALSE(fs::exists(dir_ / "SLASH.TXT"));
  EXPECT_EQ(currentDirectory(h), "");
}

TEST_F(KvpViewerHost, DamagedFilesFailAndSoDoesTheirDirectory) {
  TestEntry damaged = storedEntry("DIR\\BAD.BIN", bytesOf("abc"));
  // The index claims 1,048,576 packed bytes for an entry with only 3 stored, far more than the
  // package holds, so extraction must fail.
  damaged.packedSizeOverride = 1 << 20;
  far::Handle h = openPackage({damaged, storedEntry("DIR\\GOOD.BIN", bytesOf("good"))});
  const std::string dest = dir_ / "d";
  fs::create_directory(dest);

  std::vector<far::PanelItem> dirItem = {item(h, "Dir")};
  answer(2);
  // A failure inside a directory does not stop the rest of it. Instead of one box per file, a
  // single box for the directory gives the number of failures, and Ignore ends the copy with 1.
  EXPECT_EQ(getFiles(h, dirItem, dest, far::kOperationSilent), 1);
  EXPECT_EQ(readFile(dest + "/Dir/GOOD.BIN"), bytesOf("good"));
  EXPECT_FALSE(fs::exists(dest + "/Dir/BAD.BIN"));
  auto boxes = host_.callsOf(HostCall::kMessage);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].lines[2], "Dir");
  EXPECT_EQ(boxes[0].lines[3], "1 item(s) inside could not be extracted");

  // Copied directly and not through its directory, the same file gets a box that gives the cause.
  far_.SetDirectory(h, "Dir", 0);
  std::vector<far::PanelItem> fileItem = {item(h, "BAD.BIN")};
  answer(2);
  EXPECT_EQ(getFiles(h, fileItem, dest, far::kOperationSilent), 1);
  boxes = host_.callsOf(HostCall::kMessage);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].lines[3], "The packed data is damaged");
}

TEST_F(KvpViewerHost, RetryEntersADirectoryOnlyWhenThisCopyCreatedIt) {
  TestEntry damaged = storedEntry("DIR\\BAD.BIN", bytesOf("abc"));
  damaged.packedSizeOverride = 1 << 20;
  far::Handle h = openPackage({damaged, storedEntry("DIR\\GOOD.BIN", bytesOf("good"))});
  const std::string dest = dir_ / "d";
  fs::create_directory(dest);
  std::vector<far::PanelItem> dirItem = {item(h, "Dir")};
  const std::vector<std::string> failedInside = {"KV Package Viewer",
                                                 "Can't extract file",
                                                 "Dir",
                                                 "1 item(s) inside could not be extracted",
                                                 "&Retry",
                                                 "&Abort",
                                                 "&Ignore"};

  // The first attempt creates Dir; Retry goes into it again and rewrites what it holds.
  answer(0, [&] { fs::remove(dest + "/Dir/GOOD.BIN"); });
  // BAD.BIN fails again on the retry, so a second box appears, and this reply ends the copy.
  answer(2);
  EXPECT_EQ(getFiles(h, dirItem, dest, far::kOperationSilent), 1);
  auto boxes = host_.callsOf(HostCall::kMessage);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].lines, failedInside);
  EXPECT_EQ(boxes[1].lines, failedInside);
  // The file was deleted while the first box was open, so finding it here proves that Retry
  // extracted the directory's contents again.
  EXPECT_EQ(readFile(dest + "/Dir/GOOD.BIN"), bytesOf("good"));
  EXPECT_EQ(currentDirectory(h), "");

  // For the next copy Dir existed before: it fails, on Retry too.
  const std::vector<std::string> existed = {
      "KV Package Viewer", "Can't extract file", "Dir", "&Retry", "&Abort", "&Ignore"};
  answer(0);
  answer(2);
  EXPECT_EQ(getFiles(h, dirItem, dest, far::kOperationSilent), 1);
  boxes = host_.callsOf(HostCall::kMessage);
  // Two boxes remain from the first copy; the failure and its retry add two. The new ones have no
  // reason line, because the plugin stopped at the existing directory without looking inside.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[2].lines, existed);
  EXPECT_EQ(boxes[3].lines, existed);
}

TEST_F(KvpViewerHost, LongPathsAreHeldWhole) {
  const std::string longName = std::string(60, 'p') + "_" + std::string(60, 'q');
  std::string deep;
  // Ten parts of 7 characters and two of 8 make a path of 86. Together with the package name of
  // 121 characters, this takes both paths past 79.
  for (int i = 0; i < 12; ++i) deep += "LEVEL" + std::to_string(i) + "\\";
  far::Handle h = openPackage({storedEntry(deep + "FILE.TXT", bytesOf("deep file"))}, longName);
  ASSERT_GT((dir_ / longName).size(), 79u);
  for (int i = 0; i < 12; ++i) {
    const Listing l = list(h);
    ASSERT_EQ(l.items.size(), 1u) << i;
    // The displayed name is passed back as FAR would do it, one level per round. The panel must
    // still collect the whole upper-case path.
    far_.SetDirectory(h, l.items[0].findData.fileName, 0);
  }
  EXPECT_EQ(currentDirectory(h), deep);
  EXPECT_GT(deep.size(), 79u);
  far::OpenPluginInfo info{};
  far_.GetOpenPluginInfo(h, &info);
  EXPECT_EQ(std::string(info.hostFile), dir_ / longName);
  std::vector<far::PanelItem> items = {item(h, "FILE.TXT")};
  // Extraction looks the file up by its full name in the package, so a current directory cut short
  // would make this copy fail.
  EXPECT_EQ(getFiles(h, items, dir_.path(), far::kOperationSilent), 1);
  EXPECT_EQ(readFile(dir_ / "FILE.TXT"), bytesOf("deep file"));
}

}  // namespace
}  // namespace varn::kvptest
