// Internal to the robot area: the spelling of steps in the script syntax,
// shared by the descriptions (Steps.cpp) and the parser (Script.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/robot.h"

namespace robot::text {

// "text" with \" \\ \n \t escaped, and other control characters as \xHH.
std::string quote(std::string_view s);
// The four bytes of a four-character code, and the code quoted.
std::string fourCCBytes(UInt32 code);
std::string fourCC(UInt32 code);
// The key names of the script syntax and their character codes.
std::optional<UInt32> keyCode(std::string_view name);
std::string keyName(UInt32 code);
std::optional<Button> buttonNamed(std::string_view name);
// A colour as the script writes it: R G B, each 0 to 65535.
std::string rgb(const RGBColor& c);

}  // namespace robot::text
