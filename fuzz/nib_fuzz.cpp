// libFuzzer target for the nib reader: any bytes give either a description
// or an error naming the file and a line, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ui/NibFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::nib::NibDesc nib;
  std::string error;
  bool ok = ui::nib::parseNibMemory(reinterpret_cast<const char*>(data), size, "Fuzz.nib", nib, error);
  // A failure always says where, and leaves no half-read description.
  if (!ok && error.rfind("Fuzz.nib:", 0) != 0) std::abort();
  if (!ok && (!nib.windows.empty() || !nib.menus.empty())) std::abort();
  return 0;
}
