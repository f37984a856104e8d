// libFuzzer target for the robot's script reader (pde-host --script): any
// bytes give a script or an error naming the line, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/robot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string error;
  auto script = robot::parseScript(std::string_view(reinterpret_cast<const char*>(bytes), size), "fuzz.script", &error);
  if (!script && error.empty()) std::abort();
  return 0;
}
