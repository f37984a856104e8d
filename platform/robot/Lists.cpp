// The robot's readers and clicks for list views and combo boxes.
#include <algorithm>
#include <cstdio>

#include "platform/cf/Object.h"
#include "platform/robot.h"
#include "platform/robot/ListSteps.h"
#include "platform/ui/ListAutomation.h"

namespace robot {
namespace {

// Reads list views and combo boxes as UTF-8 text and clicks them through the ui automation calls.
// The outer functions take 0-based positions and answer nullopt or false on failure, with failed
// clicks also reported on stderr. Those in the lists namespace take an Item or a 1-based row, read
// the control's current contents to resolve it, and answer an empty text or a reason.
std::string quotedAll(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "\"" : ", \"") + t + "\"";
  return out.empty() ? "none" : out;
}

// The 0-based position of an item given by its 1-based index or its text
// among the texts (for rows: any of the row's cells).
template <typename Matches>
std::optional<size_t> position(const Item& item, size_t count, Matches matches) {
  if (item.byIndex()) {
    // With a count of 3, index 1 gives 0 and index 3 gives 2, while 0 and 4 give nullopt. The test
    // for at least 1 comes first, because a negative index cast to size_t would turn into a huge
    // number.
    if (item.index() >= 1 && static_cast<size_t>(item.index()) <= count) return static_cast<size_t>(item.index() - 1);
    return std::nullopt;
  }
  // The first match wins, so a later duplicate can be reached only by its index.
  for (size_t i = 0; i < count; ++i)
    if (matches(i)) return i;
  return std::nullopt;
}

std::string utf8(const std::u16string& s) {
  cf::Ref<const __CFString> str = ui::makeString(s);
  return str ? cf::stringToUTF8(str.get()) : std::string();
}

std::vector<std::string> utf8All(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(utf8(t));
  return out;
}

// Hands ok back unchanged, so a caller can report and return in one expression.
bool reported(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "robot: cannot %s\n", what);
  return ok;
}

}  // namespace

// nullopt means the rows could not be read, which the lists functions report as not being a list
// view; a list without rows gives an empty vector instead.
std::optional<std::vector<std::vector<std::string>>> tableRows(ControlRef list) {
  std::vector<std::vector<std::u16string>> rows;
  if (!ui::listRows(ui::asView(list), &rows)) return std::nullopt;
  std::vector<std::vector<std::string>> out;
  for (const auto& r : rows) out.push_back(utf8All(r));
  return out;
}

std::optional<std::vector<std::string>> tableHeaders(ControlRef list) {
  std::vector<std::u16string> titles;
  if (!ui::listColumnTitles(ui::asView(list), &titles)) return std::nullopt;
  return utf8All(titles);
}

// The outer optional is empty when the cell's tag could not be read, the inner one when the cell
// was read and has no tag.
std::optional<std::optional<std::string>> cellHelpTag(ControlRef list, size_t row, size_t column) {
  std::optional<std::u16string> tag;
  if (!ui::listCellHelpTag(ui::asView(list), row, column, &tag)) return std::nullopt;
  return tag ? std::optional<std::string>(utf8(*tag)) : std::optional<std::string>();
}

std::optional<std::vector<std::vector<IconRef>>> tableIcons(ControlRef list) {
  std::vector<std::vector<IconRef>> icons;
  if (!ui::listRowIcons(ui::asView(list), &icons)) return std::nullopt;
  return icons;
}

std::optional<std::vector<std::string>> comboItemsOf(ControlRef combo) {
  std::vector<std::u16string> items;
  if (!ui::comboItems(ui::asView(combo), &items)) return std::nullopt;
  return utf8All(items);
}

bool clickRow(ControlRef list, size_t row, bool extend) {
  return reported(ui::clickListRow(ui::asView(list), row, extend, false), "click that list row");
}

// Searches row by row for a cell that equals the text exactly and clicks the first such row. The
// result is then that click's, so false can mean either no such row or a refused click.
bool clickRowWithText(ControlRef list, const std::string& cellText, bool extend) {
  auto rows = tableRows(list);
  if (rows) {
    for (size_t i = 0; i < rows->size(); ++i)
      for (const std::string& cell : (*rows)[i])
        if (cell == cellText) return clickRow(list, i, extend);
  }
  std::fprintf(stderr, "robot: no list row shows \"%s\"\n", cellText.c_str());
  return false;
}

bool doubleClickRow(ControlRef list, size_t row) {
  return reported(ui::clickListRow(ui::asView(list), row, false, true), "double-click that list row");
}

bool clickColumnHeader(ControlRef list, size_t column) {
  return reported(ui::clickListHeader(ui::asView(list), column), "click that column header");
}

bool chooseComboItem(ControlRef combo, size_t index) {
  // The range is checked before the cast, so an index too large for a signed 32-bit number fails
  // here and never reaches the combo box.
  bool ok = index <= static_cast<size_t>(INT32_MAX) && ui::chooseComboItem(ui::asView(combo), static_cast<CFIndex>(index));
  return reported(ok, "choose that combo box item");
}

namespace lists {

std::string clickRow(ControlRef list, const Item& row, bool extend, bool doubleClick) {
  auto rows = tableRows(list);
  if (!rows) return "the control is not a list view";
  // A row matches by text when any one of its cells equals it, whichever column that is in.
  std::optional<size_t> at = position(row, rows->size(), [&](size_t i) {
    const auto& cells = (*rows)[i];
    return std::find(cells.begin(), cells.end(), row.text()) != cells.end();
  });
  if (!at) return "there is no row " + row.describe() + " in the list (" + std::to_string(rows->size()) + " rows)";
  // The row was found just above, so a refusal here is put down to the state of the list, not to
  // the position.
  if (!ui::clickListRow(ui::asView(list), *at, extend, doubleClick)) return "the list cannot be clicked (hidden, disabled or inactive)";
  return {};
}

std::string clickHeader(ControlRef list, const Item& column) {
  auto titles = tableHeaders(list);
  if (!titles) return "the control is not a list view";
  std::optional<size_t> at = position(column, titles->size(), [&](size_t i) { return (*titles)[i] == column.text(); });
  if (!at) return "there is no column " + column.describe() + " (columns: " + quotedAll(*titles) + ")";
  if (!ui::clickListHeader(ui::asView(list), *at)) return "the list cannot be clicked (hidden or disabled)";
  return {};
}

// Compares the whole row: the cells must agree in number, order and exact text. Row 1 is the
// first, held at index 0.
std::string expectRow(ControlRef list, int row, const std::vector<std::string>& cells) {
  auto rows = tableRows(list);
  if (!rows) return "the control is not a list view";
  // The test for less than 1 must come first, since it keeps zero and negative rows away from the
  // unsigned comparison and from the subscript below.
  if (row < 1 || static_cast<size_t>(row) > rows->size())
    return "the list has " + std::to_string(rows->size()) + " rows";
  const auto& found = (*rows)[static_cast<size_t>(row - 1)];
  return found == cells ? std::string() : "the row shows " + quotedAll(found);
}

std::string chooseComboItem(ControlRef combo, const Item& item) {
  auto items = comboItemsOf(combo);
  if (!items) return "the control is not a combo box";
  std::optional<size_t> at = position(item, items->size(), [&](size_t i) { return (*items)[i] == item.text(); });
  if (!at) return "there is no item " + item.describe() + " in the list (items: " + quotedAll(*items) + ")";
  // No range check is needed before this cast, as position only returns places below the number of
  // items just read.
  if (!ui::chooseComboItem(ui::asView(combo), static_cast<CFIndex>(*at))) return "the item cannot be chosen";
  return {};
}

}  // namespace lists

}  // namespace robot
