// Internal to the platform library: the ticket records behind the handles
// of print.h, and the process-wide table that holds them.
//
// Process-wide state: the ticket table (print/TicketTable.cpp), one map from
// handle to ticket under one recursive mutex, and the counter of the next
// handle (starting at 1, never reused).
#pragma once

#include "platform/print.h"
#include "platform/cf/Object.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace print {

struct Item {
  cf::Ref<> key;     // CFString
  cf::Ref<> value;   // an immutable property list
  cf::Ref<> client;  // CFString
  bool locked = false;
};

// Items by their UTF-8 key; looked up by a view of the key's text
// (cf::stringToUTF8View), so a look-up converts no key.
using Items = std::map<std::string, Item, std::less<>>;

// A ticket's contents. Items and sub-tickets are keyed by their UTF-8 key
// (sub-tickets by their type), so enumeration runs in key order.
struct Ticket {
  cf::Ref<> type;     // CFString
  cf::Ref<> creator;  // CFString or empty
  Items items;
  std::map<std::string, SInt32> subTickets;  // type -> handle, retained by this ticket
  cf::Ref<> ppd;      // CFMutableDictionary or empty
  int32_t refs = 1;
};

// Lock this while a Ticket& from find() is used.
std::recursive_mutex& tableMutex();
// The live ticket of a handle, or NULL.
Ticket* find(PMTicketRef ref);
// Puts a new ticket in the table; NULL when no handle is left.
PMTicketRef adopt(std::unique_ptr<Ticket> ticket);

// Deep, immutable copy of a property-list value; empty when it is none.
cf::Ref<> copyValue(CFTypeRef value);
bool isString(CFTypeRef value);

}  // namespace print
