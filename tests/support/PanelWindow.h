// A sub-panel's place in a print dialog: the product's bundle (ProductTest),
// a print session for the sample printer with its print-settings ticket,
// and the dialog's window with the pane the shell gives a panel.
#pragma once

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/ui.h"
#include "shell/TicketAccess.h"
#include "support/ProductFixture.h"

namespace producttest {

#define kSamplePPD ORVEL_SHARED_FIXTURES "/../../host/samples/Orvel-Sample.ppd"

class PanelWindowTest : public ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Sample"), kSamplePPD, "lpd://127.0.0.1/orvel", &session_), noErr);
    ASSERT_EQ(GetTicketFromSession(session_, kPDE_PMPrintSettingsRef, &ticket_), noErr);
    ASSERT_NE(ticket_, nullptr);
    Rect content{60, 60, 60 + 491, 60 + 540};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute | kWindowStandardHandlerAttribute,
                              &content, &window_),
              noErr);
    Rect paneBounds{48, 14, 479, 526};
    ASSERT_EQ(CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane_), noErr);
  }
  // Derived fixtures terminate their panel first.
  void TearDown() override {
    if (window_) DisposeWindow(window_);
    if (session_) PMRelease(session_);
    ProductTest::TearDown();
  }

  PMPrintSession session_ = nullptr;
  PMTicketRef ticket_ = nullptr;
  WindowRef window_ = nullptr;
  ControlRef pane_ = nullptr;
};

}  // namespace producttest
