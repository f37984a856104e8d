// Internal to the robot: the steps on list views and combo boxes. Each
// answers an empty text when it was done, else why it could not be.
#pragma once

#include <string>
#include <vector>

#include "platform/robot.h"

namespace robot::lists {

std::string clickRow(ControlRef list, const Item& row, bool extend, bool doubleClick);
std::string clickHeader(ControlRef list, const Item& column);
std::string expectRow(ControlRef list, int row, const std::vector<std::string>& cells);
// A combo box's list item, by its text or 1-based position.
std::string chooseComboItem(ControlRef combo, const Item& item);

}  // namespace robot::lists
