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
#include <string_view>
#include <unordered_map>

namespace print {

struct Item {
  cf::Ref<> key;     // CFString
  cf::Ref<> value;   // an immutable property list
  cf::Ref<> client;  // CFString
  bool locked = false;
};

// Items by their UTF-8 key, in key order, with an index by hash of the key,
// so a look-up by a view of the key's text (cf::stringToUTF8View) converts
// no key and compares one key at the most.
class Items {
 public:
  using Map = std::map<std::string, Item>;
  using iterator = Map::iterator;
  using const_iterator = Map::const_iterator;

  Items() = default;
  Items(const Items& other) : map_(other.map_) { reindex(); }
  Items& operator=(const Items& other) {
    if (this != &other) {
      map_ = other.map_;
      reindex();
    }
    return *this;
  }
  // Moving keeps the map's nodes, which the index refers to.
  Items(Items&&) = default;
  Items& operator=(Items&&) = default;

  iterator find(std::string_view key) {
    auto at = index_.find(key);
    return at == index_.end() ? map_.end() : at->second;
  }
  // Puts the item under the key, in place of one already there.
  void set(std::string_view key, Item item) {
    iterator at = find(key);
    if (at != map_.end()) {
      at->second = std::move(item);
      return;
    }
    at = map_.emplace(std::string(key), std::move(item)).first;
    index_.emplace(at->first, at);
  }
  void erase(iterator at) {
    index_.erase(std::string_view(at->first));
    map_.erase(at);
  }
  iterator begin() { return map_.begin(); }
  iterator end() { return map_.end(); }
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  size_t size() const { return map_.size(); }

 private:
  void reindex() {
    index_.clear();
    for (iterator at = map_.begin(); at != map_.end(); ++at) index_.emplace(at->first, at);
  }

  Map map_;
  std::unordered_map<std::string_view, iterator> index_;  // views of map_'s keys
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
