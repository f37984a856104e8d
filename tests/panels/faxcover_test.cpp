// The fax cover sheet drawn into a memory buffer and read back by poppler:
// the blocks in order down the page with their labels, the lines wrapped
// within the margins, the first line 72 points below the content's top,
// the gap after each block, empty blocks left out, the bottom margin kept
// empty when the notes do not fit, the watermark over the page, and the
// arguments refused.
#include <gtest/gtest.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "panels/FaxCover.h"
#include "panels/watermark/WatermarkDrawing.h"
#include "shell/TempFolders.h"

namespace {

// One word poppler found, its box in points from the page's top left.
struct Word {
  std::string text;
  double left, top, right, bottom;
};

constexpr double kPageWidth = 612, kPageHeight = 792, kMargin = 31;

class FaxCoverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateWatermarkPreview(&buffer_), noErr); }
  void TearDown() override { DisposeWatermarkPreview(&buffer_); }

  // Draws the sheet and answers the words of its page, in reading order.
  std::vector<Word> draw(CFStringRef senderLabel, CFStringRef sender, CFStringRef recipientsLabel,
                         CFStringRef recipients, CFStringRef notesLabel, CFStringRef notes,
                         _WatermarkData* watermark = nullptr) {
    buffer_.writer.position = 0;
    CGRect page = CGRectMake(0, 0, kPageWidth, kPageHeight);
    EXPECT_EQ(DrawFaxCover(buffer_.consumer, &page, senderLabel, sender, recipientsLabel, recipients, notesLabel,
                           notes, watermark),
              noErr);
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(*buffer_.data, static_cast<int>(buffer_.writer.position)));
    std::vector<Word> words;
    if (!doc) {
      ADD_FAILURE() << "poppler cannot read the document";
      return words;
    }
    EXPECT_EQ(doc->pages(), 1);
    std::unique_ptr<poppler::page> p(doc->create_page(0));
    if (!p) return words;
    const poppler::rectf box = p->page_rect();
    EXPECT_DOUBLE_EQ(box.width(), kPageWidth);
    EXPECT_DOUBLE_EQ(box.height(), kPageHeight);
    for (const poppler::text_box& t : p->text_list()) {
      const poppler::byte_array utf8 = t.text().to_utf8();
      const poppler::rectf r = t.bbox();
      words.push_back({std::string(utf8.begin(), utf8.end()), r.left(), r.top(), r.right(), r.bottom()});
    }
    return words;
  }

  _WatermarkPreview buffer_{};
};

std::vector<std::string> texts(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const Word& w : words) out.push_back(w.text);
  return out;
}

const Word* find(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// Distinct line tops, top to bottom.
std::vector<double> lineTops(const std::vector<Word>& words) {
  std::vector<double> tops;
  for (const Word& w : words)
    if (tops.empty() || w.top > tops.back() + 1) tops.push_back(w.top);
  return tops;
}

TEST_F(FaxCoverTest, TheBlocksComeDownThePageInOrderWithTheirLabels) {
  const auto words = draw(CFSTR("From:"), CFSTR("Ann Sender"), CFSTR("To:"), CFSTR("Bob Recipient"),
                          CFSTR("Notes:"), CFSTR("Three pages follow."));
  EXPECT_EQ(texts(words), (std::vector<std::string>{"From:", "Ann", "Sender", "To:", "Bob", "Recipient", "Notes:",
                                                     "Three", "pages", "follow."}));
  const auto tops = lineTops(words);
  ASSERT_EQ(tops.size(), 6u);
  for (size_t i = 1; i < tops.size(); ++i) EXPECT_GT(tops[i], tops[i - 1]);
  // The label and its text are one line apart; a block ends 12 points
  // further down.
  const double line = tops[1] - tops[0];
  EXPECT_NEAR(tops[2] - tops[1], line + 12, 1.0);
  EXPECT_NEAR(tops[3] - tops[2], line, 1.0);
  EXPECT_NEAR(tops[4] - tops[3], line + 12, 1.0);
  // The first line sits below the pen's start, 72 points under the
  // content's top, and every line starts at the left margin.
  const double penStart = kMargin + 72;
  EXPECT_GE(tops[0], penStart - 1);
  EXPECT_LT(tops[0], penStart + 14);
  for (const char* first : {"From:", "Ann", "To:", "Bob", "Notes:", "Three"}) {
    const Word* w = find(words, first);
    ASSERT_TRUE(w) << first;
    EXPECT_NEAR(w->left, kMargin, 1.5) << first;
  }
}

TEST_F(FaxCoverTest, EmptyBlocksAreLeftOutWithTheirLabels) {
  const auto words = draw(CFSTR("From:"), CFSTR(""), nullptr, CFSTR("Bob"), CFSTR("Notes:"), nullptr);
  EXPECT_EQ(texts(words), std::vector<std::string>{"Bob"});
  const auto only = find(words, "Bob");
  ASSERT_TRUE(only);
  EXPECT_GE(only->top, kMargin + 72 - 1) << "the first block drawn starts at the top";
}

TEST_F(FaxCoverTest, LongTextWrapsWithinTheMarginsAndLineBreaksEndLines) {
  std::string notes;
  for (int i = 1; i <= 60; ++i) notes += "word" + std::to_string(i) + " ";
  notes += "\nlast";
  CFStringRef text = CFStringCreateWithCString(nullptr, notes.c_str(), kCFStringEncodingUTF8);
  const auto words = draw(nullptr, nullptr, nullptr, nullptr, CFSTR("Notes:"), text);
  CFRelease(text);
  ASSERT_EQ(words.size(), 62u);
  for (const Word& w : words) {
    EXPECT_GE(w.left, kMargin - 1) << w.text;
    EXPECT_LE(w.right, kPageWidth - kMargin + 1) << w.text;
  }
  EXPECT_EQ(words[1].text, "word1");
  EXPECT_EQ(words[60].text, "word60");
  const auto tops = lineTops(words);
  EXPECT_GE(tops.size(), 4u) << "60 words do not fit one line";
  const Word* last = find(words, "last");
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->left, kMargin, 1.5) << "the line break starts a line";
  EXPECT_GT(last->top, words[60].top + 1);
}

TEST_F(FaxCoverTest, NotesThatDoNotFitStopAboveTheBottomMargin) {
  std::string notes;
  for (int i = 1; i <= 80; ++i) notes += "line" + std::to_string(i) + "\n";
  CFStringRef text = CFStringCreateWithCString(nullptr, notes.c_str(), kCFStringEncodingUTF8);
  const auto words = draw(CFSTR("From:"), CFSTR("Ann"), nullptr, nullptr, nullptr, text);
  CFRelease(text);
  ASSERT_GT(words.size(), 20u);
  EXPECT_LT(words.size(), 82u) << "80 lines of 12 points do not fit the page";
  double lowest = 0;
  for (const Word& w : words) lowest = std::max(lowest, w.bottom);
  EXPECT_LE(lowest, kPageHeight - kMargin + 0.5);
  // The lines drawn are the first ones, in order, with none skipped.
  for (size_t i = 2; i < words.size(); ++i) EXPECT_EQ(words[i].text, "line" + std::to_string(i - 1));
  // Within a line of the bottom: another line would not have fitted.
  const auto tops = lineTops(words);
  const double line = tops[2] - tops[1];
  EXPECT_GT(lowest + line, kPageHeight - kMargin - 1);
}

TEST_F(FaxCoverTest, TheWatermarkIsDrawnOverThePage) {
  _WatermarkData mark;
  mark.kind = kWatermarkKindText;
  mark.text = "CONFIDENTIAL";
  mark.fontName = "ArialMT";
  mark.fontSize = 48;
  mark.density = 40;
  mark.wellColor[0] = 1;
  mark.wellColor[3] = 1;
  const auto words = draw(CFSTR("From:"), CFSTR("Ann Sender, Orvel Print Room"), CFSTR("To:"),
                          CFSTR("Bob Recipient\nCarol Recipient"), CFSTR("Notes:"),
                          CFSTR("The proofs of the spring catalogue follow: twelve pages, two of them in colour. "
                                "Please check the prices on page 7 and call us back before Friday."),
                          &mark);
  // The sheet is kept beside the pictures of the windows, for review.
  std::filesystem::create_directories(std::filesystem::path(ORVEL_TEST_BINARY_DIR) / "pictures");
  std::ofstream(std::filesystem::path(ORVEL_TEST_BINARY_DIR) / "pictures" / "FaxCover.pdf", std::ios::binary)
      .write(*buffer_.data, buffer_.writer.position);
  const Word* w = find(words, "CONFIDENTIAL");
  ASSERT_TRUE(w) << ::testing::PrintToString(texts(words));
  EXPECT_NEAR((w->left + w->right) / 2, kPageWidth / 2, 4);
  EXPECT_NEAR((w->top + w->bottom) / 2, kPageHeight / 2, 20);
  EXPECT_TRUE(find(words, "Carol"));
}

TEST_F(FaxCoverTest, BadArgumentsDrawNothing) {
  CGRect page = CGRectMake(0, 0, kPageWidth, kPageHeight);
  CGRect tooSmall = CGRectMake(0, 0, 60, 800);
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &page);  // not a string
  buffer_.writer.position = 0;
  EXPECT_EQ(DrawFaxCover(nullptr, &page, nullptr, CFSTR("a"), nullptr, nullptr, nullptr, nullptr, nullptr), paramErr);
  EXPECT_EQ(DrawFaxCover(buffer_.consumer, nullptr, nullptr, CFSTR("a"), nullptr, nullptr, nullptr, nullptr, nullptr),
            paramErr);
  EXPECT_EQ(
      DrawFaxCover(buffer_.consumer, &tooSmall, nullptr, CFSTR("a"), nullptr, nullptr, nullptr, nullptr, nullptr),
      paramErr);
  EXPECT_EQ(DrawFaxCover(buffer_.consumer, &page, nullptr, reinterpret_cast<CFStringRef>(number), nullptr, nullptr,
                         nullptr, nullptr, nullptr),
            paramErr);
  CFRelease(number);
  EXPECT_EQ(buffer_.writer.position, 0u);
  long x = 0, y = 0;
  EXPECT_EQ(RenderWrappingText(nullptr, &page, 1, &x, &y, 100), paramErr);
}

}  // namespace
