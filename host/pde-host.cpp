// pde-host: the stand-in print dialog. For now it reports its version and
// the platform it runs on; loading the bundle comes with the printing
// stand-in.
#include <cstdio>

#include "platform/cf.h"

int main() {
  CFStringRef version = CFSTR(ORVEL_VERSION);
  char text[64];
  if (!CFStringGetCString(version, text, sizeof text, kCFStringEncodingUTF8)) return 1;
  std::fprintf(stderr, "pde-host %s\n", text);
  return 0;
}
