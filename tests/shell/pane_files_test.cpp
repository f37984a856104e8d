// The pane on the product's own bundle, loaded through the plug-in calls as
// a print dialog loads it (only the platform library is linked here): what
// runs on every Open, Sync, panel switch and Close leaves the user's
// preference files alone, also for a second pane, and the Resources index
// and nibs every pane after the first shares give it the same controls the
// first pane got.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "shell/TempFolders.h"

namespace {

namespace fs = std::filesystem;
using shelltest::Owned;
using shelltest::plist;
using shelltest::utf8;
using shelltest::writeFile;

// The product's plug-in and its print-dialog factory, made once.
struct ProductPlugIn {
  ProductPlugIn() {
    std::string path = ORVEL_BUNDLE_DIR;
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), true));
    plugIn = CFPlugInCreate(nullptr, url);
    type = CFUUIDCreateFromString(nullptr, CFSTR(kAppPrintDialogTypeIDStr));
    extension = CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr));
    Owned<CFArrayRef> factories(plugIn ? CFPlugInFindFactoriesForPlugInTypeInPlugIn(type, plugIn) : nullptr);
    if (factories && CFArrayGetCount(factories) > 0)
      factory = static_cast<CFUUIDRef>(CFRetain(CFArrayGetValueAtIndex(factories, 0)));
  }
  CFPlugInRef plugIn = nullptr;
  CFUUIDRef type = nullptr, extension = nullptr, factory = nullptr;
};

ProductPlugIn& product() {
  static ProductPlugIn p;
  return p;
}

// One pane in a print dialog window of its own, on the sample printer. The
// device URI names no host, so no paper-list worker runs.
class Pane {
 public:
  Pane() {
    PlatformSessionCreateForPrinter(CFSTR("Pane Test"), ORVEL_SAMPLE_PPD, "usb:orvel", &session_);
    Rect content{60, 60, 631, 640};
    CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, &window_);
    Rect paneBounds{20, 20, 511, 560};
    CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane_);
    ProductPlugIn& p = product();
    if (!p.factory) return;
    instance_ = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, p.factory, p.type));
    void* answer = nullptr;
    if (instance_) (*instance_)->QueryInterface(instance_, CFUUIDGetUUIDBytes(p.extension), &answer);
    intf_ = static_cast<PlugInIntf*>(answer);
  }
  ~Pane() {
    if (intf_) {
      if (context_) pde().Terminate(context_, noErr);
      auto* header = reinterpret_cast<PMPlugInHeaderInterface*>(intf_);
      pde().plugInHeader.Release(&header);
    }
    if (instance_) (*instance_)->Release(instance_);
    DisposeWindow(window_);
    if (session_) PMRelease(session_);
  }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  bool loaded() const { return intf_ != nullptr; }
  const PlugInIntfVTable& pde() const { return *intf_->vtable; }
  OSStatus prologueAndInitialize() {
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 maxH = 0, maxV = 0;
    PMPDEFlags flags = 0;
    OSStatus status = pde().Prologue(&context_, &creator, &kind, &title, &maxH, &maxV);
    return status != noErr ? status : pde().Initialize(context_, &flags, nullptr, pane_, session_);
  }
  OSStatus open() { return pde().Open(context_); }
  OSStatus sync(Boolean direction) { return pde().Sync(context_, session_, direction); }
  OSStatus close() { return pde().Close(context_); }
  OSStatus terminate() {
    OSStatus status = pde().Terminate(context_, noErr);
    context_ = nullptr;
    return status;
  }
  // The shell's next-panel command, as the dialog's window receives it:
  // the panel after the one shown, the first after the last.
  OSStatus nextPanel() {
    EventRef event = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event);
    if (status != noErr) return status;
    HICommand command{};
    command.commandID = 'VFup';
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    status = SendEventToEventTarget(event, GetWindowEventTarget(window_));
    ReleaseEvent(event);
    return status;
  }
  SInt32 panelShown() const {
    ControlID id{'Vshl', 16};
    ControlRef popup = nullptr;
    return GetControlByID(window_, &id, &popup) == noErr ? GetControl32BitValue(popup) : 0;
  }
  // How many panels the shell's popup offers.
  SInt32 panelCount() const {
    ControlID id{'Vshl', 16};
    ControlRef popup = nullptr;
    return GetControlByID(window_, &id, &popup) == noErr ? GetControl32BitMaximum(popup) : 0;
  }
  WindowRef window() const { return window_; }

 private:
  PMPrintSession session_ = nullptr;
  WindowRef window_ = nullptr;
  ControlRef pane_ = nullptr;
  IUnknownVTbl** instance_ = nullptr;
  PlugInIntf* intf_ = nullptr;
  PMPDEContext context_ = nullptr;
};

// Every control of the window, depth first: kind, ID, bounds, title, value
// and visibility, one line each.
void describeControls(ControlRef control, int depth, std::ostringstream& out) {
  ControlKind kind{};
  GetControlKind(control, &kind);
  ControlID id{};
  GetControlID(control, &id);
  Rect r{};
  GetControlBounds(control, &r);
  CFStringRef title = nullptr;
  CopyControlTitleAsCFString(control, &title);
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << std::hex << kind.kind << " " << id.signature << std::dec
      << ":" << id.id << " (" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ") \""
      << (title ? utf8(title) : std::string()) << "\" " << GetControl32BitValue(control)
      << (IsControlVisible(control) ? "" : " hidden") << "\n";
  if (title) CFRelease(title);
  UInt16 count = 0;
  CountSubControls(control, &count);
  for (UInt16 i = 1; i <= count; ++i) {
    ControlRef sub = nullptr;
    if (GetIndexedSubControl(control, i, &sub) == noErr && sub) describeControls(sub, depth + 1, out);
  }
}

std::string describeWindow(WindowRef window) {
  ControlRef root = nullptr;
  std::ostringstream out;
  if (GetRootControl(window, &root) == noErr && root) describeControls(root, 0, out);
  return out.str();
}

// What tells a write: every file below a folder with its inode, size and
// modification time.
using Stamps = std::map<std::string, std::tuple<ino_t, off_t, long, long>>;

Stamps stampsBelow(const fs::path& folder) {
  Stamps stamps;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    stamps[fs::relative(it->path(), folder).string()] =
        std::make_tuple(st.st_ino, st.st_size, static_cast<long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
  }
  return stamps;
}

class PaneFiles : public shelltest::TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ASSERT_NE(product().factory, nullptr) << "the product's bundle " << ORVEL_BUNDLE_DIR << " did not load";
    // The files a user of the panels has: form-name and input histories,
    // job-notes names, a file of the user's own the product does not know.
    writeFile(prefs() / "com.orvel.print.backgroundforms",
              plist("<dict><key>ExistingFormsArray</key><array><string>Letterhead</string></array>"
                    "<key>NewFormsArray</key><array><string>Invoice</string></array></dict>"));
    writeFile(prefs() / "com.orvel.print.inputhistory.plist",
              plist("<dict><key>savedJobNames</key><array><string>Monthly report</string></array></dict>"));
    writeFile(prefs() / "com.orvel.print.jobnotes.plist", plist("<dict/>"));
    writeFile(prefs() / "unrelated.plist", plist("<dict/>"));
    // The machine-wide folder, with the site defaults an administrator made.
    writeFile(maker() / "OrvelFeatures.plist", plist("<dict/>"));
  }
  Stamps stamps() const {
    Stamps all = stampsBelow(prefs());
    for (auto& [name, stamp] : stampsBelow(support())) all["support/" + name] = stamp;
    return all;
  }
};

TEST_F(PaneFiles, OpenSyncSwitchAndCloseWriteNoFile) {
  auto first = std::make_unique<Pane>();
  auto second = std::make_unique<Pane>();
  ASSERT_TRUE(first->loaded());
  // Initialize may read the user's files and make what a first use makes;
  // from there on nothing the pane runs again and again may write.
  ASSERT_EQ(first->prologueAndInitialize(), noErr);
  const Stamps before = stamps();

  struct Operation {
    const char* name;
    std::function<OSStatus()> run;
    bool firstRoundOnly = false;  // the second pane is set up once
  };
  const std::vector<Operation> operations{
      {"Open", [&] { return first->open(); }},
      {"Sync to the ticket", [&] { return first->sync(false); }},
      {"Sync from the ticket", [&] { return first->sync(true); }},
      {"switch to the next panel", [&] { return first->nextPanel(); }},
      {"Sync to the ticket on the next panel", [&] { return first->sync(false); }},
      {"Sync from the ticket on the next panel", [&] { return first->sync(true); }},
      {"switch to the panel after it", [&] { return first->nextPanel(); }},
      {"Close", [&] { return first->close(); }},
      {"Open again", [&] { return first->open(); }},
      {"a second pane's Prologue and Initialize", [&] { return second->prologueAndInitialize(); }, true},
      {"the second pane's Open", [&] { return second->open(); }},
      {"a switch on the second pane", [&] { return second->nextPanel(); }},
      {"the second pane's Sync to the ticket", [&] { return second->sync(false); }},
      {"the second pane's Close", [&] { return second->close(); }},
      {"the first pane's switch after the second closed", [&] { return first->nextPanel(); }},
      {"the first pane's Close", [&] { return first->close(); }},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Operation& op : operations) {
      if (op.firstRoundOnly && round > 0) continue;
      OSStatus status = op.run();
      // The print dialog's commands are passed on to it (-9874).
      EXPECT_TRUE(status == noErr || status == eventNotHandledErr) << op.name << ": " << status;
      EXPECT_EQ(stamps(), before) << "written by " << op.name << " (round " << round + 1 << ")";
    }
  }
  // Three switches a round, from the first panel.
  ASSERT_GT(first->panelCount(), 1);
  EXPECT_EQ(first->panelShown(), 1 + (3 * 3) % first->panelCount());

  // Nothing changed: Terminate leaves the histories as they were too.
  const auto forms = before.at("com.orvel.print.backgroundforms");
  const auto inputs = before.at("com.orvel.print.inputhistory.plist");
  EXPECT_EQ(second->terminate(), noErr);
  EXPECT_EQ(first->terminate(), noErr);
  const Stamps after = stamps();
  EXPECT_EQ(after.at("com.orvel.print.backgroundforms"), forms);
  EXPECT_EQ(after.at("com.orvel.print.inputhistory.plist"), inputs);
  EXPECT_EQ(after.at("unrelated.plist"), before.at("unrelated.plist"));
}

// The first pane indexes the Resources folder and parses the nibs; every
// later pane, after it or beside it, is built from what the first made and
// gets the very same controls.
TEST_F(PaneFiles, EveryPaneGetsTheSameControls) {
  std::vector<std::string> shown;
  std::vector<std::unique_ptr<Pane>> panes;
  for (int i = 0; i < 3; ++i) {
    auto pane = std::make_unique<Pane>();
    ASSERT_EQ(pane->prologueAndInitialize(), noErr);
    ASSERT_EQ(pane->open(), noErr);
    shown.push_back(describeWindow(pane->window()));
    pane->nextPanel();
    shown.push_back(describeWindow(pane->window()));
    pane->nextPanel();
    pane->close();
    // The first two live side by side; the third comes after both went.
    panes.push_back(std::move(pane));
    if (i == 1) panes.clear();
  }
  ASSERT_GT(std::count(shown[0].begin(), shown[0].end(), '\n'), 20) << shown[0];
  EXPECT_NE(shown[0], shown[1]) << "the switch showed no other panel";
  for (size_t i = 2; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i % 2]) << "pane " << i / 2 + 1;
}

}  // namespace
