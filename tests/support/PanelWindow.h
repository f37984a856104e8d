// A sub-panel's place in a print dialog: the product's bundle (ProductTest),
// a print session for the sample printer with its print-settings ticket,
// and the dialog's window with the pane the shell gives a panel.
#pragma once

#include <gtest/gtest.h>

#include "platform/print.h"
#include "platform/ui.h"
#include "services/TicketAccess.h"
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

  // A sub-panel's Prologue (its title, the shell's creator 'Vshl' and no
  // size of its own checked) and Initialize on this pane, which reads the
  // ticket; then Open when asked. The panel's context goes to *context.
  template <typename Prologue, typename Initialize, typename Open>
  void startPanel(Prologue prologue, Initialize initialize, Open openPanel, const char* expectedTitle, bool open,
                  PMPDEContext* context) {
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 maxH = 1, maxV = 1;
    ASSERT_EQ(prologue(context, &creator, &kind, &title, &maxH, &maxV), noErr);
    EXPECT_EQ(utf8(title), expectedTitle);
    EXPECT_EQ(creator, OSType('Vshl'));
    EXPECT_EQ(maxH, 0u);
    EXPECT_EQ(maxV, 0u);
    PMPDEFlags flags = kPMPDENoFlags;
    ASSERT_EQ(initialize(*context, &flags, nullptr, pane_, session_), noErr);
    if (open) {
      ASSERT_EQ(openPanel(*context), noErr);
    }
  }

  PMPrintSession session_ = nullptr;
  PMTicketRef ticket_ = nullptr;
  WindowRef window_ = nullptr;
  ControlRef pane_ = nullptr;
};

}  // namespace producttest
