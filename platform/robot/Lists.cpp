// The robot's readers and clicks for list views and combo boxes.
#include <cstdio>

#include "platform/cf/Object.h"
#include "platform/robot.h"
#include "platform/ui/ListAutomation.h"

namespace robot {
namespace {

std::string utf8(const std::u16string& s) {
  cf::Ref<const __CFString> str = ui::makeString(s);
  return str ? cf::stringToUTF8(str.get()) : std::string();
}

std::vector<std::string> utf8All(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(utf8(t));
  return out;
}

bool reported(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "robot: cannot %s\n", what);
  return ok;
}

}  // namespace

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

std::optional<std::optional<std::string>> cellHelpTag(ControlRef list, size_t row, size_t column) {
  std::optional<std::u16string> tag;
  if (!ui::listCellHelpTag(ui::asView(list), row, column, &tag)) return std::nullopt;
  return tag ? std::optional<std::string>(utf8(*tag)) : std::optional<std::string>();
}

std::optional<std::vector<std::string>> comboItemsOf(ControlRef combo) {
  std::vector<std::u16string> items;
  if (!ui::comboItems(ui::asView(combo), &items)) return std::nullopt;
  return utf8All(items);
}

bool clickRow(ControlRef list, size_t row, bool extend) {
  return reported(ui::clickListRow(ui::asView(list), row, extend, false), "click that list row");
}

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
  bool ok = index <= static_cast<size_t>(INT32_MAX) && ui::chooseComboItem(ui::asView(combo), static_cast<CFIndex>(index));
  return reported(ok, "choose that combo box item");
}

}  // namespace robot
