// Shared pieces of the stock menu, summary and icon tests: the product's
// built bundle (its "Localizable" table and artwork), a window holding a
// stock button with its summary view and icon, and the text a summary view
// shows.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/ViewLayout.h"
#include "stock/StockMenu.h"
#include "support/cf_test_support.h"

namespace stocktest {

// The product's bundle as the build assembles it, made once and kept.
inline CFBundleRef productBundle() {
  static CFBundleRef bundle = [] {
    const std::string path = ORVEL_BUNDLE_DIR;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    CFBundleRef made = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return made;
  }();
  return bundle;
}

// The text a summary view shows.
inline std::string summaryText(ControlRef view) {
  CFStringRef text = nullptr;
  if (GetControlData(view, kControlEntireControl, kYASTControlTextAsCFStringTag, sizeof text, &text, nullptr) != noErr ||
      !text)
    return "<no text>";
  std::string result = testsupport::utf8(text);
  CFRelease(text);
  return result;
}

// A window with a stock button (its own menu), a summary view and an icon
// control; data names them and the stock, for the given JobContext.
class StockButtonWindow {
 public:
  StockButtonWindow(Stock* stock, JobContext context) {
    Rect content{100, 100, 100 + 160, 100 + 360};
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window), noErr);
    Rect buttonBounds{20, 20, 40, 180};
    EXPECT_EQ(CreateBevelButtonControl(window, &buttonBounds, CFSTR("Paper"), kControlBevelButtonNormalBevel, 0,
                                       nullptr, 0, 0, kControlBevelButtonMenuOnBottom, &button),
              noErr);
    MenuRef menu = nullptr;
    EXPECT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    EXPECT_EQ(SetControlData(button, kControlEntireControl, kControlBevelButtonOwnedMenuRefTag, sizeof menu, &menu),
              noErr);
    Rect summaryBounds{50, 20, 140, 260};
    EXPECT_EQ(CreateUserPaneControl(window, &summaryBounds, 0, &summary), noErr);
    EXPECT_EQ(SetupTextViewControl(summary, 9), noErr);
    Rect iconBounds{50, 276, 114, 340};
    EXPECT_EQ(CreateUserPaneControl(window, &iconBounds, 0, &icon), noErr);
    data = {productBundle(), stock, kDialogModeEdit, context, summary, icon, nullptr, nullptr};
  }
  ~StockButtonWindow() {
    FinalizeStockMenuButton(button, &data);
    if (window) DisposeWindow(window);
  }
  StockButtonWindow(const StockButtonWindow&) = delete;
  StockButtonWindow& operator=(const StockButtonWindow&) = delete;

  WindowRef window = nullptr;
  ControlRef button = nullptr, summary = nullptr, icon = nullptr;
  _StockMenuCommandEventHandlerData data{};
};

}  // namespace stocktest
