// Internal to the platform library: person-like input to combo boxes and
// list views, for the robot. Not for the product's code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewImpl.h"

namespace ui {

// Chooses the combo box's list item (0-based) as a click in the list does:
// the edit part shows its text, then kEventComboBoxListItemSelected is sent.
// False for a view that is not a combo box or an index out of range.
bool chooseComboItem(OpaqueControlRef* view, CFIndex index);
// The combo box's list texts, or false for another kind.
bool comboItems(OpaqueControlRef* view, std::vector<std::u16string>* out);

// A list view's rows in display order, each row's cell texts in column
// order as a person reads them: the whole text the item-data procedure
// gives (truncation ignored), a check mark (U+2713) for a checked box and
// nothing for an unchecked box or a picture. False for another kind.
bool listRows(OpaqueControlRef* view, std::vector<std::vector<std::u16string>>* out);
// The pictures of a list view's cells, in the same order: the icon the
// item-data procedure gives an icon or icon-and-text cell (borrowed), NULL
// for any other cell. False for another kind.
bool listRowIcons(OpaqueControlRef* view, std::vector<std::vector<IconRef>>* out);
// The header titles of a list view's columns, in column order. False for
// another kind.
bool listColumnTitles(OpaqueControlRef* view, std::vector<std::u16string>* out);
// The help tag of the cell at the 0-based display row and column, as the
// list's help-content procedure supplies it (then asked to dispose of it);
// nullopt in *out when it supplies none. False when there is no such cell.
bool listCellHelpTag(OpaqueControlRef* view, size_t row, size_t column, std::optional<std::u16string>* out);
// Whether each row, in display order, is selected (for drawing). False for
// another kind.
bool listRowSelection(OpaqueControlRef* view, std::vector<bool>* out);
// Clicks the row at the 0-based display position (extend: shift-click adds
// to the selection); doubleClick sends the double-click notification after
// the click's selection. False when there is no such row.
bool clickListRow(OpaqueControlRef* view, size_t row, bool extend, bool doubleClick);
// Clicks the header of the column at the 0-based position (any column, with
// or without the sortable flag): sorts by it in its initial order, or
// reverses the order when it is already the sort column. False when the
// list is hidden or disabled or there is no such column.
bool clickListHeader(OpaqueControlRef* view, size_t column);

}  // namespace ui
