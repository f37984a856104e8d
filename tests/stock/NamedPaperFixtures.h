// Shared pieces of the Named Paper dialog tests: the user's library in the
// temporary Preferences folder with papers of the test's own, the stored
// library preferences, the job's stock, and reading the dialog's list and
// the library file back.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paperoutput/PaperOutputContext.h"
#include "platform/robot.h"
#include "stock/DialogFixtures.h"
#include "stock/NamedPaperDialog.h"
#include "stock/NamedPaperDialogList.h"
#include "stock/PrinterPaperList.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockMaps.h"
#include "stock/StockFixtures.h"
#include "stock/StockLibrary.h"

namespace stocktest {

using Rows = std::vector<std::vector<std::string>>;

inline robot::Target npControl(SInt32 id) { return robot::Target('VPDE', id); }
const robot::Target kNPList = npControl(kStockLibraryListID);
const robot::Target kNPPopup = npControl(kStockLibraryListPopupID);
const robot::Target kNPSearch = npControl(kStockLibrarySearchFieldID);
const robot::Target kNPNew = npControl(kStockLibraryNewButtonID);
const robot::Target kNPCopy = npControl(kStockLibraryCopyButtonID);
const robot::Target kNPEdit = npControl(kStockLibraryEditButtonID);
const robot::Target kNPDelete = npControl(kStockLibraryDeleteButtonID);
const robot::Target kNPCounter = npControl(kStockLibraryCounterID);
const robot::Target kNPPreferences = npControl(kStockLibraryPreferencesButtonID);
const robot::Target kNPClose = npControl(kStockLibraryCloseButtonID);
const robot::Target kNPUse = npControl(kStockLibraryUseButtonID);
const robot::Target kNPProgress = npControl(kStockLibraryProgressID);
const robot::Target kNPRefresh = npControl(kStockLibraryRefreshButtonID);
const robot::Target kNPNotice = npControl(kStockLibraryNoticeID);

constexpr const char* kNamedPaperWindow = "NamedPaper";
constexpr const char* kNamedPaperEditorWindow = "StockLibraryStockSelection";

// A paper of the given name with a few attributes.
inline Stock paper(const char* name, SInt32 size = kUnset, SInt32 color = kUnset, SInt32 weight = kUnset) {
  Stock s;
  s.setSize(size);
  s.setColor(color);
  s.setWeight(weight);
  shelltest::Owned<CFStringRef> n(shelltest::str(name));
  s.setCustomName(n);
  return s;
}

inline std::string text(CFStringRef s) { return shelltest::utf8(s); }

// A dialog test with the user's library made in the temporary folder.
class NamedPaperTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
    _stockLibraryList = new StockLibraryList();
    currentStockLibraryList = _stockLibraryList;
  }
  void TearDown() override {
    delete _stockLibraryList;
    _stockLibraryList = nullptr;
    delete gPrinterStockLibraryList;
    gPrinterStockLibraryList = nullptr;
    currentStockLibraryList = nullptr;
    _paperOutputContext = nullptr;
  }

  std::filesystem::path libraryFile() const {
    return dir_.path() / "config" / "Preferences" / "com.orvel.print.stocklibrary";
  }

  // Adds a paper to the user's list (or another list); answers its UUID.
  std::string addPaper(const Stock& stock, StockLibraryList* list = nullptr, SInt32 status = 0) {
    StockLibrary entry;
    entry.setStock(stock);
    entry.setName(stock.customName());
    entry.setStatus(status);
    CFStringRef uuid = (list ? list : _stockLibraryList)->add(&entry);
    return uuid ? text(uuid) : std::string();
  }

  // The stored preferences: count entries, entry i = flags[i] (true past
  // the end of flags).
  void storePreferences(size_t count, std::vector<bool> flags = {}) {
    shelltest::Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (size_t i = 0; i < count; ++i)
      CFArrayAppendValue(array, (i < flags.size() ? flags[i] : true) ? kCFBooleanTrue : kCFBooleanFalse);
    ASSERT_TRUE(WriteStockLibraryFileValue(kStockLibraryPreferencesKey, array));
  }
  // Names unique, My Paper List, every column hidden except those given.
  std::vector<bool> onlyColumns(std::initializer_list<CFIndex> shown, bool allowDuplicates = true,
                                bool myPaperList = true) {
    std::vector<bool> flags(kStockLibraryPreferenceCount, false);
    for (CFIndex i : shown) flags[i] = true;
    flags[kStockLibraryDefaultsToMyPaperList] = myPaperList;
    flags[kStockLibraryAllowDuplicateNames] = allowDuplicates;
    return flags;
  }

  // The job uses stock (the Paper/Output panel's job-level stock).
  void jobUses(const Stock& stock) {
    jobStock_ = std::make_unique<Stock>(stock);
    panel_ = std::make_unique<_PaperOutputContext>();
    panel_->jobLevelStock = jobStock_.get();
    _paperOutputContext = panel_.get();
  }

  // Runs the dialog on stock with the steps, and the editor's and other
  // windows' steps queued after it.
  short run(robot::Steps steps, Stock* stock = nullptr,
            std::vector<std::pair<std::string, robot::Steps>> more = {}) {
    auto bot = robotFor(kNamedPaperWindow, std::move(steps));
    for (auto& [window, windowSteps] : more) bot->queue(window, std::move(windowSteps));
    Stock none;
    short result = 0;
    status_ = RunModalStockLibraryDialog(bundle_, 0, stock ? stock : &none, &result);
    notifications_ = bot->notifications();
    return result;
  }

  // The value of key in the library file, read again from disk.
  shelltest::Owned<CFTypeRef> fileValue(CFStringRef key) {
    return shelltest::Owned<CFTypeRef>(CopyStockLibraryFileValue(key, false));
  }

  // The comments of the user's papers of that name (without regard to
  // case), sorted, read again from the file.
  std::vector<std::string> commentsOf(const char* name) {
    StockLibraryList reread;
    std::vector<std::string> comments;
    CFDictionaryRef entries = reread.stockList();
    const CFIndex count = CFDictionaryGetCount(entries);
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(entries, nullptr, values.data());
    for (const void* value : values) {
      StockLibrary entry(static_cast<CFDictionaryRef>(value));
      shelltest::Owned<CFStringRef> wanted(shelltest::str(name));
      if (CFStringCompare(entry.stock().customName(), wanted, kCFCompareCaseInsensitive) == kCFCompareEqualTo)
        comments.push_back(text(entry.stock().comment()));
    }
    std::sort(comments.begin(), comments.end());
    return comments;
  }
  size_t libraryCount() {
    StockLibraryList reread;
    return static_cast<size_t>(CFDictionaryGetCount(reread.stockList()));
  }

 public:
  static Rows rowsOf(WindowRef window) {
    auto rows = robot::tableRows(robot::findControl(window, kNPList));
    return rows ? *rows : Rows{};
  }
  static std::vector<std::string> headersOf(WindowRef window) {
    auto headers = robot::tableHeaders(robot::findControl(window, kNPList));
    return headers ? *headers : std::vector<std::string>{};
  }
  // The cells of one column, in display order.
  static std::vector<std::string> column(WindowRef window, size_t index) {
    std::vector<std::string> cells;
    for (const auto& row : rowsOf(window)) cells.push_back(index < row.size() ? row[index] : "");
    return cells;
  }

 protected:
  OSStatus status_ = noErr;
  std::vector<robot::Notification> notifications_;
  std::unique_ptr<Stock> jobStock_;
  std::unique_ptr<_PaperOutputContext> panel_;
};

}  // namespace stocktest
