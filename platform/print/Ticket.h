// Internal to the platform library: the ticket records behind the handles
// of print.h, and the process-wide table that holds them.
//
// Process-wide state: the ticket table (print/TicketTable.cpp), one map from
// handle to ticket under one recursive mutex, and the counter of the next
// handle (starting at 1, never reused).
#pragma once

#include "platform/print.h"
#include "platform/cf/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace print {

struct Item {
  cf::Ref<> key;     // CFString
  cf::Ref<> value;   // an immutable property list
  cf::Ref<> client;  // CFString
  bool locked = false;
};

// Items by their UTF-8 key, in key order, with an index by the key
// string's hash (which an immutable string works out once), so a look-up
// by a key that has a C-string form converts nothing and compares one key
// at the most. Keys without one (a lone surrogate or an embedded NUL, whose
// UTF-8 forms may equal another string's) are found through the ordered
// map by their UTF-8 form, as is every key while such an item is held.
class Items {
 public:
  using Map = std::map<std::string, Item, std::less<>>;
  using iterator = Map::iterator;
  using const_iterator = Map::const_iterator;

  Items() = default;
  Items(const Items& other) : map_(other.map_) { reindex(); }
  Items& operator=(const Items& other);
  // Moving keeps the map's nodes, which the index refers to.
  Items(Items&&) = default;
  Items& operator=(Items&&) = default;

  iterator find(CFStringRef key);
  // Puts the item (whose key is key) under the key, in place of one already
  // there.
  void set(CFStringRef key, Item item);
  void erase(iterator at);
  iterator begin() { return map_.begin(); }
  iterator end() { return map_.end(); }
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  size_t size() const { return map_.size(); }

 private:
  struct Slot {
    enum State : uint8_t { kEmpty, kUsed, kGone } state = kEmpty;
    CFHashCode hash = 0;
    iterator at;
  };
  // Open addressing with linear probing over a power-of-two table.
  // Indexes a new item (rebuilding the index when it is half taken).
  void index(iterator at);
  // Builds the index anew from the map.
  void reindex();
  void place(iterator at, CFHashCode hash);
  Slot* slotOf(CFStringRef key, CFHashCode hash);

  Map map_;
  std::vector<Slot> slots_;
  size_t taken_ = 0;      // slots used or gone
  size_t unindexed_ = 0;  // items whose key has no C-string form
};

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
