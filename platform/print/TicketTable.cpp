// The ticket table and the item calls of print.h.
//
// Process-wide state owned here: the table of live tickets (handle ->
// ticket), its mutex and the next handle. Handles count up from 1 and are
// never given out twice; when the signed 32-bit range is used up, creation
// fails with kPMGeneralError rather than reuse a handle.
#include "platform/print/Ticket.h"

#include "platform/cf.h"

#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

namespace print {
namespace {

// Keeps tickets in one table under number handles and carries out the calls that create, copy,
// read, change and release them. A call takes the recursive mutex, turns the handle into its
// ticket, then works on the ticket's items, sub-tickets or PPD dictionary. Typed reads go through
// getTyped and typed writes through setTyped, which stores immutable copies and honours item
// locks. Items pairs an ordered map with a hash index, and the two must change together.
// Sub-tickets are counted references that may not form a cycle, since releasing, copying and
// searching recurse through them.
struct Table {
  std::recursive_mutex mutex;
  std::unordered_map<SInt32, std::unique_ptr<Ticket>> tickets;
  SInt32 next = 1;
};

// Built on first use, so it is ready even for a call made while other statics are still being set
// up.
Table& table() {
  static Table t;
  return t;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Drops one reference; the last one removes the ticket and releases its
// sub-tickets.
void releaseHandle(SInt32 handle) {
  // The function calls itself for sub-tickets with the lock still held, which is why the mutex is
  // recursive.
  Lock lock(table().mutex);
  auto it = table().tickets.find(handle);
  if (it == table().tickets.end()) return;
  // A paper ticket held by a session and by a page format has two references; the first release
  // leaves one and the ticket stays.
  if (--it->second->refs > 0) return;
  // The ticket is moved out before its entry is erased, so its sub-ticket list can still be
  // walked. The iterator is not used again, since the nested calls erase from the same table.
  std::unique_ptr<Ticket> gone = std::move(it->second);
  table().tickets.erase(it);
  for (const auto& sub : gone->subTickets) releaseHandle(sub.second);
}

// Items live at a ticket's top level alone, so typed reads refuse other node indexes.
bool topLevel(UInt32 nodeIndex1, UInt32 nodeIndex2) { return nodeIndex1 == kPMTopLevel && nodeIndex2 == kPMTopLevel; }

// Looks up an item; the caller holds the table's mutex.
OSStatus findItem(PMTicketRef ref, CFStringRef key, Ticket** ticket, Items::iterator* item) {
  // The key is checked before the handle, so a bad key on a dead ticket reports kPMInvalidKey. The
  // outputs are written on success only.
  if (!isString(key)) return kPMInvalidKey;
  Ticket* t = find(ref);
  if (!t) return kPMInvalidTicket;
  auto it = t->items.find(key);
  if (it == t->items.end()) return kPMKeyNotFound;
  *ticket = t;
  *item = it;
  return kPMNoError;
}

// Looks up the item of a typed read: status and the borrowed value.
OSStatus findValue(PMTicketRef ref, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFTypeRef* value) {
  // The value found is borrowed from the item. It stays valid while the item keeps it, so a caller
  // that needs it beyond a replacement or release must retain it.
  if (!topLevel(nodeIndex1, nodeIndex2)) return kPMInvalidParameter;
  Lock lock(tableMutex());
  Ticket* t = nullptr;
  Items::iterator it;
  OSStatus status = findItem(ref, key, &t, &it);
  if (status == kPMNoError) *value = it->second.value.get();
  return status;
}

// A typed read: the item must have the given CF type.
template <typename T>
OSStatus getTyped(PMTicketRef ref, UInt32 n1, UInt32 n2, CFStringRef key, T* out, CFTypeID type) {
  if (!out) return kPMInvalidParameter;
  CFTypeRef value = nullptr;
  OSStatus status = findValue(ref, n1, n2, key, &value);
  if (status != kPMNoError) return status;
  // A stored value of another type is reported, not converted, and the output keeps its old
  // content.
  if (CFGetTypeID(value) != type) return kPMInvalidValue;
  *out = static_cast<T>(value);
  return kPMNoError;
}

// A typed write: value must have the given CF type (0 = any property list).
OSStatus setTyped(PMTicketRef ref, CFStringRef clientID, CFStringRef key, CFTypeRef value, Boolean locked,
                  CFTypeID type) {
  if (!isString(key)) return kPMInvalidKey;
  if (!isString(clientID)) return kPMInvalidParameter;
  if (!value || (type != 0 && CFGetTypeID(value) != type)) return kPMInvalidValue;
  // Copied before the lock is taken, so a large property list does not hold up other threads. A
  // value that is no property list gives an empty copy and is refused.
  cf::Ref<> copy = copyValue(value);
  if (!copy) return kPMInvalidValue;
  Lock lock(tableMutex());
  Ticket* t = find(ref);
  if (!t) return kPMInvalidTicket;
  // A locked item can be replaced by the client that set it and by no other. Client A may store
  // the key again with locked false, after which client B can write it too.
  auto it = t->items.find(key);
  if (it != t->items.end() && it->second.locked && !CFEqual(it->second.client.get(), clientID))
    return kPMItemIsLocked;
  Item item;
  item.key = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, key));
  item.value = std::move(copy);
  item.client = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, clientID));
  item.locked = locked != 0;
  // The item carries its own copies of key and client, so the caller's strings may change or go
  // away afterwards.
  t->items.set(key, std::move(item));
  return kPMNoError;
}

// True when holder is ticket or holds it through its sub-tickets.
bool reaches(SInt32 holder, SInt32 ticket) {
  // A ticket reaches itself, so PMTicketSetTicket also refuses to add a ticket to itself. The
  // recursion ends because that check keeps cycles from arising.
  if (holder == ticket) return true;
  auto it = table().tickets.find(holder);
  if (it == table().tickets.end()) return false;
  for (const auto& sub : it->second->subTickets)
    if (reaches(sub.second, ticket)) return true;
  return false;
}

}  // namespace

// ---- Items ----

namespace {

// True when the key has a C-string form, so that its text and its UTF-16
// units (and so its hash) go together.
bool indexable(CFStringRef key) { return CFStringGetCStringPtr(key, kCFStringEncodingUTF8) != nullptr; }

}  // namespace

// The index holds iterators into this object's own map, so it is rebuilt after the copy; copied
// slots would point into the other map.
Items& Items::operator=(const Items& other) {
  if (this != &other) {
    map_ = other.map_;
    reindex();
  }
  return *this;
}

// Finds the used slot of a key, or null. The table size is a power of two, so the mask picks the
// start: hash 35 in 16 slots begins at 35 & 15 = 3 and moves on from there, wrapping at the end.
Items::Slot* Items::slotOf(CFStringRef key, CFHashCode hash) {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask, probes = 0; probes < slots_.size(); i = (i + 1) & mask, ++probes) {
    Slot& slot = slots_[i];
    // An empty slot ends the search, because an item is placed in the first free slot of its run.
    // A gone slot does not end it: later items may lie beyond.
    if (slot.state == Slot::kEmpty) return nullptr;
    // The stored hash is compared first, which spares a string comparison for most other keys met
    // on the way.
    if (slot.state == Slot::kUsed && slot.hash == hash && CFEqual(slot.at->second.key.get(), key)) return &slot;
  }
  return nullptr;
}

Items::iterator Items::find(CFStringRef key) {
  if (indexable(key)) {
    // A hit in the index is final. A miss is final only while no unindexed item is held; otherwise
    // an item with an equal UTF-8 form may still be in the map.
    if (Slot* slot = slotOf(key, CFHash(key))) return slot->at;
    if (unindexed_ == 0) return map_.end();
  }
  std::string scratch;
  return map_.find(cf::stringToUTF8View(key, scratch));
}

// Does not look for an equal key, so callers pass items that are not in the index yet. It also
// relies on a free slot being there, which the half-full limit in index ensures.
void Items::place(iterator at, CFHashCode hash) {
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].state == Slot::kUsed) i = (i + 1) & mask;
  // A gone slot was counted when it was first used, so only taking an empty one raises the count.
  if (slots_[i].state == Slot::kEmpty) ++taken_;
  slots_[i] = Slot{Slot::kUsed, hash, at};
}

void Items::reindex() {
  unindexed_ = 0;
  size_t live = 0;
  // Counts both kinds in one pass: the conditional picks which counter is raised. Only keys with a
  // C-string form need slots.
  for (const auto& entry : map_) ++(indexable(static_cast<CFStringRef>(entry.second.key.get())) ? live : unindexed_);
  // At most a quarter taken after a rebuild, half before the next one.
  size_t capacity = 16;
  while (capacity < live * 4) capacity *= 2;
  // Starting from empty slots also clears out the gone ones. With 4 indexable items the capacity
  // stays at 16; with 5 it becomes 32, since 16 is less than 20.
  slots_.assign(capacity, Slot{});
  taken_ = 0;
  for (iterator it = map_.begin(); it != map_.end(); ++it) {
    auto key = static_cast<CFStringRef>(it->second.key.get());
    if (indexable(key)) place(it, CFHash(key));
  }
}

// The item must already be in the map, because a rebuild reads the map and would otherwise miss
// it.
void Items::index(iterator at) {
  auto key = static_cast<CFStringRef>(at->second.key.get());
  if (!indexable(key)) {
    // From here on, a miss in the index makes find search the map as well, until the last such
    // item is erased.
    ++unindexed_;
    return;
  }
  // With no slots yet, 2 > 0 holds, so the first item builds the table. With 16 slots, 8 may be
  // taken; the next item gives 18 > 16 and causes a rebuild.
  if ((taken_ + 1) * 2 > slots_.size()) {
    reindex();  // takes this item too
    return;
  }
  place(at, CFHash(key));
}

void Items::set(CFStringRef key, Item item) {
  iterator at = find(key);
  if (at != map_.end()) {
    // The map node stays where it is, so the iterator in the index remains good and no slot has to
    // change.
    at->second = std::move(item);
    return;
  }
  std::string scratch;
  at = map_.emplace(std::string(cf::stringToUTF8View(key, scratch)), std::move(item)).first;
  // Runs after the insertion, as the index stores the iterator of the new node.
  index(at);
}

// Takes the item out of the index first and the map last: the key is borrowed from the item, and
// slotOf reads it through the slot's iterator.
void Items::erase(iterator at) {
  auto key = static_cast<CFStringRef>(at->second.key.get());
  if (!indexable(key)) {
    --unindexed_;
  } else if (Slot* slot = slotOf(key, CFHash(key))) {
    // Marked gone, not empty, or a search for a key placed further along would stop here. The
    // taken count is not lowered; the next rebuild reclaims the slot.
    slot->state = Slot::kGone;
  }
  map_.erase(at);
}

std::recursive_mutex& tableMutex() { return table().mutex; }

// The caller holds the table mutex. The table owns tickets through pointers, so the address found
// stays good when other tickets are added, until this one is removed.
Ticket* find(PMTicketRef ref) {
  auto it = table().tickets.find(PlatformTicketHandle(ref));
  return it == table().tickets.end() ? nullptr : it->second.get();
}

PMTicketRef adopt(std::unique_ptr<Ticket> ticket) {
  Lock lock(table().mutex);
  // Tested before counting up, so the counter cannot overflow. The largest value is itself never
  // given out: the last handle is 2147483646.
  if (table().next == std::numeric_limits<SInt32>::max()) {
    std::fprintf(stderr, "print: no ticket handle left\n");
    return nullptr;
  }
  SInt32 handle = table().next++;
  // Handles held in subTickets are plain numbers that a destroyed Ticket does not release. When
  // this function fails, the caller has to release them.
  table().tickets.emplace(handle, std::move(ticket));
  return PlatformTicketFromHandle(handle);
}

bool isString(CFTypeRef value) { return value && CFGetTypeID(value) == CFStringGetTypeID(); }

cf::Ref<> copyValue(CFTypeRef value) {
  if (!value) return {};
  // An immutable leaf is its own copy (a mutable string is copied).
  const CFTypeID type = CFGetTypeID(value);
  // These types cannot change after creation, so an extra reference serves as the copy.
  if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() || type == CFDateGetTypeID())
    return cf::Ref<>::retain(value);
  if (type == CFStringGetTypeID()) return cf::Ref<>::adopt(CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value)));
  // Deep and immutable, so later changes to the caller's containers do not reach the ticket. It
  // yields nothing when the value is not a property list.
  return cf::Ref<>::adopt(CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable));
}

}  // namespace print

using print::Lock;
using print::Ticket;

extern "C" {

// The caller owns the new ticket's single reference. The creator may be null, but the type may
// not, as it is the key under which a parent files the ticket.
OSStatus PMTicketCreate(CFAllocatorRef, CFStringRef ticketType, CFStringRef creatorID, PMTicketRef* newTicket) {
  if (!newTicket || !print::isString(ticketType)) return kPMInvalidParameter;
  if (creatorID && !print::isString(creatorID)) return kPMInvalidParameter;
  auto t = std::make_unique<Ticket>();
  t->type = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, ticketType));
  if (creatorID) t->creator = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, creatorID));
  // Print settings tickets alone get a PPD dictionary; for the others PMTicketGetPPDDict answers
  // kPMKeyNotFound.
  if (CFEqual(ticketType, kPMPrintSettingsTicket))
    t->ppd = cf::Ref<>::adopt(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  PMTicketRef ref = print::adopt(std::move(t));
  if (!ref) return kPMGeneralError;
  *newTicket = ref;
  return kPMNoError;
}

// Copies a ticket with its whole tree of sub-tickets under new handles. Clients and lock flags
// come along with the items, so a locked item is locked in the copy too.
OSStatus PMTicketCopy(CFAllocatorRef allocator, PMTicketRef source, PMTicketRef* newTicket) {
  if (!newTicket) return kPMInvalidParameter;
  // Held across the nested copies, so the source and its sub-ticket map cannot be changed by
  // another thread halfway through.
  Lock lock(print::tableMutex());
  Ticket* s = print::find(source);
  if (!s) return kPMInvalidTicket;
  auto t = std::make_unique<Ticket>();
  t->type = s->type;
  t->creator = s->creator;
  t->items = s->items;  // values are immutable: sharing them is a copy
  if (s->ppd)
    t->ppd = cf::Ref<>::adopt(
        CFPropertyListCreateDeepCopy(nullptr, s->ppd.get(), kCFPropertyListMutableContainersAndLeaves));
  // Remembers the finished sub-ticket copies, so that a later failure can release them; the new
  // ticket is not in the table yet and would not do so itself.
  std::vector<PMTicketRef> made;
  for (const auto& sub : s->subTickets) {
    PMTicketRef copy = nullptr;
    OSStatus status = PMTicketCopy(allocator, PlatformTicketFromHandle(sub.second), &copy);
    if (status != kPMNoError) {
      for (PMTicketRef m : made) PMTicketRelease(m);
      return status;
    }
    made.push_back(copy);
    // The single reference from the nested copy now belongs to the new parent, so no further
    // retain is needed.
    t->subTickets[sub.first] = PlatformTicketHandle(copy);
  }
  PMTicketRef ref = print::adopt(std::move(t));
  if (!ref) {
    for (PMTicketRef m : made) PMTicketRelease(m);
    return kPMGeneralError;
  }
  *newTicket = ref;
  return kPMNoError;
}

OSStatus PMTicketRetain(PMTicketRef ticket) {
  Lock lock(print::tableMutex());
  Ticket* t = print::find(ticket);
  if (!t) return kPMInvalidTicket;
  ++t->refs;
  return kPMNoError;
}

OSStatus PMTicketRelease(PMTicketRef ticket) {
  Lock lock(print::tableMutex());
  // Checked here because releaseHandle passes over an unknown handle silently, while the caller
  // should get kPMInvalidTicket.
  if (!print::find(ticket)) return kPMInvalidTicket;
  print::releaseHandle(PlatformTicketHandle(ticket));
  return kPMNoError;
}

// The string is borrowed from the ticket; retain it to keep it beyond the ticket's life.
OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType) {
  if (!ticketType) return kPMInvalidParameter;
  Lock lock(print::tableMutex());
  Ticket* t = print::find(ticket);
  if (!t) return kPMInvalidTicket;
  *ticketType = static_cast<CFStringRef>(t->type.get());
  return kPMNoError;
}

// Gives the borrowed value whatever its type, so the caller has to check the type before using it.
OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFTypeRef* item) {
  if (!item) return kPMInvalidParameter;
  return print::findValue(ticket, n1, n2, key, item);
}

// This and the typed getters below differ only in the CF type they demand; a mismatch gives
// kPMInvalidValue. The values are borrowed.
OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFStringRef* item) {
  return print::getTyped(ticket, n1, n2, key, item, CFStringGetTypeID());
}
OSStatus PMTicketGetCFNumber(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFNumberRef* item) {
  return print::getTyped(ticket, n1, n2, key, item, CFNumberGetTypeID());
}
OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFDictionaryRef* item) {
  return print::getTyped(ticket, n1, n2, key, item, CFDictionaryGetTypeID());
}
OSStatus PMTicketGetCFArray(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFArrayRef* item) {
  return print::getTyped(ticket, n1, n2, key, item, CFArrayGetTypeID());
}
OSStatus PMTicketGetCFBoolean(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFBooleanRef* item) {
  return print::getTyped(ticket, n1, n2, key, item, CFBooleanGetTypeID());
}
OSStatus PMTicketGetCFData(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFDataRef* item) {
  return print::getTyped(ticket, n1, n2, key, item, CFDataGetTypeID());
}
OSStatus PMTicketGetCFDate(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, CFDateRef* item) {
  return print::getTyped(ticket, n1, n2, key, item, CFDateGetTypeID());
}

OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, SInt32* value) {
  if (!value) return kPMInvalidParameter;
  CFNumberRef number = nullptr;
  OSStatus status = PMTicketGetCFNumber(ticket, n1, n2, key, &number);
  if (status != kPMNoError) return status;
  SInt32 v = 0;
  // Fails when the number does not fit exactly, such as 2.5 or 2147483648. The local variable
  // keeps an approximate result away from the caller.
  if (!CFNumberGetValue(number, kCFNumberSInt32Type, &v)) return kPMInvalidValue;
  *value = v;
  return kPMNoError;
}

OSStatus PMTicketGetBoolean(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, Boolean* value) {
  if (!value) return kPMInvalidParameter;
  CFBooleanRef b = nullptr;
  OSStatus status = PMTicketGetCFBoolean(ticket, n1, n2, key, &b);
  if (status == kPMNoError) *value = CFBooleanGetValue(b);
  return status;
}

// Reads a rectangle stored as an array of four numbers in the order top, left, bottom, right, the
// order PMTicketSetPMRect writes.
OSStatus PMTicketGetPMRect(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFStringRef key, PMRect* value) {
  if (!value) return kPMInvalidParameter;
  CFArrayRef array = nullptr;
  OSStatus status = PMTicketGetCFArray(ticket, n1, n2, key, &array);
  if (status != kPMNoError) return status;
  if (CFArrayGetCount(array) != 4) return kPMInvalidValue;
  // Collected locally first, so a wrong element late in the array leaves the caller's rectangle
  // untouched.
  double sides[4];
  for (CFIndex i = 0; i < 4; ++i) {
    CFTypeRef n = CFArrayGetValueAtIndex(array, i);
    if (CFGetTypeID(n) != CFNumberGetTypeID()) return kPMInvalidValue;
    CFNumberGetValue(static_cast<CFNumberRef>(n), kCFNumberFloat64Type, &sides[i]);
  }
  *value = PMRect{sides[0], sides[1], sides[2], sides[3]};
  return kPMNoError;
}

// Type 0 turns off the type check, but the value must still be a property list. Passing null does
// not remove an item; PMTicketReleaseItem does that.
OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked) {
  return print::setTyped(ticket, clientID, key, item, locked, 0);
}
// The typed setters hand over the type they require, so a value of another type is refused before
// the ticket is touched.
OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFStringRef item,
                             Boolean locked) {
  return print::setTyped(ticket, clientID, key, item, locked, CFStringGetTypeID());
}
OSStatus PMTicketSetCFNumber(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFNumberRef item,
                             Boolean locked) {
  return print::setTyped(ticket, clientID, key, item, locked, CFNumberGetTypeID());
}
OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDictionaryRef item,
                                 Boolean locked) {
  return print::setTyped(ticket, clientID, key, item, locked, CFDictionaryGetTypeID());
}
OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFArrayRef item,
                            Boolean locked) {
  return print::setTyped(ticket, clientID, key, item, locked, CFArrayGetTypeID());
}
OSStatus PMTicketSetCFBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFBooleanRef item,
                              Boolean locked) {
  return print::setTyped(ticket, clientID, key, item, locked, CFBooleanGetTypeID());
}
OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDataRef item,
                           Boolean locked) {
  return print::setTyped(ticket, clientID, key, item, locked, CFDataGetTypeID());
}
OSStatus PMTicketSetCFDate(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDateRef item,
                           Boolean locked) {
  return print::setTyped(ticket, clientID, key, item, locked, CFDateGetTypeID());
}

OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, SInt32 value, Boolean locked) {
  cf::Ref<> n = cf::Ref<>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
  return PMTicketSetCFNumber(ticket, clientID, key, static_cast<CFNumberRef>(n.get()), locked);
}

// Any nonzero value is stored as true.
OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, Boolean value,
                            Boolean locked) {
  return PMTicketSetCFBoolean(ticket, clientID, key, value ? kCFBooleanTrue : kCFBooleanFalse, locked);
}

OSStatus PMTicketSetPMRect(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, const PMRect* value,
                           Boolean locked) {
  if (!value) return kPMInvalidParameter;
  const double sides[4] = {value->top, value->left, value->bottom, value->right};
  // These references keep the numbers alive until the array has retained them; the plain pointers
  // in values own nothing.
  cf::Ref<> numbers[4];
  const void* values[4];
  for (int i = 0; i < 4; ++i) {
    numbers[i] = cf::Ref<>::adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &sides[i]));
    values[i] = numbers[i].get();
  }
  cf::Ref<> array = cf::Ref<>::adopt(CFArrayCreate(nullptr, values, 4, &kCFTypeArrayCallBacks));
  return PMTicketSetCFArray(ticket, clientID, key, static_cast<CFArrayRef>(array.get()), locked);
}

OSStatus PMTicketReleaseItem(PMTicketRef ticket, CFStringRef key) {
  Lock lock(print::tableMutex());
  Ticket* t = nullptr;
  print::Items::iterator it;
  OSStatus status = print::findItem(ticket, key, &t, &it);
  if (status != kPMNoError) return status;
  // A locked item cannot be removed even by its own client, which must first store it again
  // unlocked.
  if (it->second.locked) return kPMItemIsLocked;
  t->items.erase(it);
  return kPMNoError;
}

// The client is the one that last stored the item, and the string is borrowed from that item.
OSStatus PMTicketGetClientID(PMTicketRef ticket, CFStringRef key, CFStringRef* clientID) {
  if (!clientID) return kPMInvalidParameter;
  Lock lock(print::tableMutex());
  Ticket* t = nullptr;
  print::Items::iterator it;
  OSStatus status = print::findItem(ticket, key, &t, &it);
  if (status == kPMNoError) *clientID = static_cast<CFStringRef>(it->second.client.get());
  return status;
}

OSStatus PMTicketGetLockedState(PMTicketRef ticket, CFStringRef key, Boolean* locked) {
  if (!locked) return kPMInvalidParameter;
  Lock lock(print::tableMutex());
  Ticket* t = nullptr;
  print::Items::iterator it;
  OSStatus status = print::findItem(ticket, key, &t, &it);
  if (status == kPMNoError) *locked = it->second.locked;
  return status;
}

OSStatus PMTicketGetItemCount(PMTicketRef ticket, CFIndex* count) {
  // With both arrays null the call only counts, so the capacity of 0 does not matter.
  return PMTicketGetKeysAndValues(ticket, 0, nullptr, nullptr, count);
}

// Fills either array or both, in UTF-8 key order, with borrowed keys and values. Both arrays need
// room for capacity entries.
OSStatus PMTicketGetKeysAndValues(PMTicketRef ticket, CFIndex capacity, CFStringRef* keys, CFTypeRef* values,
                                  CFIndex* count) {
  if (!count || capacity < 0) return kPMInvalidParameter;
  Lock lock(print::tableMutex());
  Ticket* t = print::find(ticket);
  if (!t) return kPMInvalidTicket;
  if (!keys && !values) {
    *count = static_cast<CFIndex>(t->items.size());
    return kPMNoError;
  }
  CFIndex i = 0;
  for (const auto& entry : t->items) {
    // A short array is no error: with 5 items and a capacity of 3, the first 3 are given and the
    // count is 3. Ask for the full count beforehand to get them all.
    if (i == capacity) break;
    if (keys) keys[i] = static_cast<CFStringRef>(entry.second.key.get());
    if (values) values[i] = entry.second.value.get();
    ++i;
  }
  *count = i;
  return kPMNoError;
}

OSStatus PMTicketSetTicket(PMTicketRef ticket, PMTicketRef ticketToAdd, UInt32 index) {
  if (index != 0) return kPMInvalidParameter;
  Lock lock(print::tableMutex());
  Ticket* parent = print::find(ticket);
  Ticket* child = print::find(ticketToAdd);
  if (!parent || !child) return kPMInvalidTicket;
  // Refuses a child that already holds the parent at some depth. A cycle would keep its tickets'
  // counts above zero and make the recursive walks endless.
  if (print::reaches(PlatformTicketHandle(ticketToAdd), PlatformTicketHandle(ticket))) return kPMInvalidSubTicket;
  std::string type = cf::stringToUTF8(static_cast<CFStringRef>(child->type.get()));
  // Raised before the old entry is released. If the same child is set again, its count goes from 2
  // to 3 and back to 2; releasing first could destroy a child held only here.
  ++child->refs;
  // Sub-tickets are filed by type, so a parent holds at most one of a type and a new one takes the
  // old one's place.
  auto it = parent->subTickets.find(type);
  if (it != parent->subTickets.end()) {
    SInt32 old = it->second;
    it->second = PlatformTicketHandle(ticketToAdd);
    print::releaseHandle(old);
  } else {
    parent->subTickets.emplace(type, PlatformTicketHandle(ticketToAdd));
  }
  return kPMNoError;
}

// The handle is borrowed: no reference is added, so a caller that keeps it past the parent's life
// must call PMTicketRetain.
OSStatus PMTicketGetTicket(PMTicketRef ticket, CFStringRef ticketType, UInt32 index, PMTicketRef* retTicket) {
  if (!retTicket || index != 0) return kPMInvalidParameter;
  if (!print::isString(ticketType)) return kPMInvalidKey;
  Lock lock(print::tableMutex());
  Ticket* t = print::find(ticket);
  if (!t) return kPMInvalidTicket;
  auto it = t->subTickets.find(cf::stringToUTF8(ticketType));
  if (it == t->subTickets.end()) return kPMKeyNotFound;
  *retTicket = PlatformTicketFromHandle(it->second);
  return kPMNoError;
}

// Hands out the ticket's own mutable dictionary, not a copy, so what the caller changes in it
// changes the ticket. Item locks do not apply to it.
OSStatus PMTicketGetPPDDict(PMTicketRef ticket, UInt32 n1, UInt32 n2, CFMutableDictionaryRef* dict) {
  if (!dict || !print::topLevel(n1, n2)) return kPMInvalidParameter;
  Lock lock(print::tableMutex());
  Ticket* t = print::find(ticket);
  if (!t) return kPMInvalidTicket;
  if (!t->ppd) return kPMKeyNotFound;
  *dict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(t->ppd.get()));
  return kPMNoError;
}

// Counts the table's entries, sub-tickets included; a ticket with several references counts once.
CFIndex PlatformLiveTicketCount(void) {
  Lock lock(print::tableMutex());
  return static_cast<CFIndex>(print::table().tickets.size());
}

}  // extern "C"
