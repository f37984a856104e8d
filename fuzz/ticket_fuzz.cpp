// libFuzzer target for the ticket-file reader (pde-host --ticket): any bytes
// give a ticket or kPMReadFailed, never a crash, and a failed read leaves no
// ticket behind.
#include <cstdint>
#include <cstdlib>

#include "platform/cf.h"
#include "platform/print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 22)) return 0;
  CFIndex before = PlatformLiveTicketCount();
  CFDataRef data = CFDataCreate(nullptr, bytes, static_cast<CFIndex>(size));
  PMTicketRef ticket = nullptr;
  OSStatus status = PMXMLToTicket(nullptr, data, &ticket);
  if (status == noErr) {
    if (!ticket) std::abort();
    CFDataRef again = nullptr;
    if (PMTicketToXML(ticket, &again) != noErr || !again) std::abort();
    CFRelease(again);
    PMTicketRelease(ticket);
  } else if (ticket || PlatformLiveTicketCount() != before) {
    std::abort();
  }
  CFRelease(data);
  return 0;
}
