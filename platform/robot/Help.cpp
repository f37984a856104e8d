// The robot's readers of what help showed.
#include "platform/robot.h"

namespace robot {

// Reads back the requests and tags that ui::help holds; missingHelpPages keeps just the requests
// whose page was not found, in their order.
std::vector<ui::help::Request> helpRequests() { return ui::help::requests(); }

std::vector<ui::help::Request> missingHelpPages() {
  std::vector<ui::help::Request> missing;
  for (ui::help::Request& r : ui::help::requests())
    if (!r.found) missing.push_back(std::move(r));
  return missing;
}

std::optional<std::string> helpTagOf(ControlRef control) { return ui::help::controlHelpTag(control); }

}  // namespace robot
