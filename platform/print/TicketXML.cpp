// A whole ticket as an XML property list, and back.
//
// Layout (one dictionary per ticket):
//   "PlatformTicketFormat"  integer 1 (anything else is refused as foreign)
//   "Type"                  string, the ticket type
//   "Creator"               string, optional
//   "Items"                 dictionary: key -> { "Value": any property list,
//                                                "Client": string,
//                                                "Locked": boolean }
//   "SubTickets"            dictionary, optional: type -> a ticket dictionary
//                           of this same layout whose "Type" is that type
//   "PPD"                   dictionary, optional: the PPD dictionary
// Reading builds the whole tree apart from the table and registers it only
// when every part checked out, so a malformed file leaves nothing behind.
#include "platform/print/Ticket.h"

#include "platform/cf.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace print {
namespace {

constexpr SInt32 kFormatVersion = 1;

using Lock = std::lock_guard<std::recursive_mutex>;

CFMutableDictionaryRef newDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

void setValue(CFMutableDictionaryRef dict, const char* key, CFTypeRef value) {
  cf::Ref<> k = cf::Ref<>::adopt(cf::createStringFromUTF8(key));
  CFDictionarySetValue(dict, k.get(), value);
}

CFTypeRef getValue(CFDictionaryRef dict, const char* key) {
  cf::Ref<> k = cf::Ref<>::adopt(cf::createStringFromUTF8(key));
  return CFDictionaryGetValue(dict, k.get());
}

bool hasType(CFTypeRef value, CFTypeID type) { return value && CFGetTypeID(value) == type; }

// The dictionary form of a live ticket; NULL for a handle not in the table.
cf::Ref<> encode(SInt32 handle) {
  Ticket* t = find(PlatformTicketFromHandle(handle));
  if (!t) return {};
  cf::Ref<> out = cf::Ref<>::adopt(newDictionary());
  auto dict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(out.get()));
  SInt32 version = kFormatVersion;
  cf::Ref<> v = cf::Ref<>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &version));
  setValue(dict, "PlatformTicketFormat", v.get());
  setValue(dict, "Type", t->type.get());
  if (t->creator) setValue(dict, "Creator", t->creator.get());
  cf::Ref<> items = cf::Ref<>::adopt(newDictionary());
  for (const auto& entry : t->items) {
    cf::Ref<> item = cf::Ref<>::adopt(newDictionary());
    auto itemDict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(item.get()));
    setValue(itemDict, "Value", entry.second.value.get());
    setValue(itemDict, "Client", entry.second.client.get());
    setValue(itemDict, "Locked", entry.second.locked ? kCFBooleanTrue : kCFBooleanFalse);
    CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(const_cast<void*>(items.get())), entry.second.key.get(),
                         item.get());
  }
  setValue(dict, "Items", items.get());
  if (!t->subTickets.empty()) {
    cf::Ref<> subs = cf::Ref<>::adopt(newDictionary());
    for (const auto& sub : t->subTickets) {
      cf::Ref<> form = encode(sub.second);
      if (!form) return {};
      CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(const_cast<void*>(subs.get())),
                           getValue(static_cast<CFDictionaryRef>(form.get()), "Type"), form.get());
    }
    setValue(dict, "SubTickets", subs.get());
  }
  if (t->ppd) setValue(dict, "PPD", t->ppd.get());
  return out;
}

// A ticket read from its dictionary form, not yet in the table.
struct NamedDraft;
struct Draft {
  std::unique_ptr<Ticket> ticket;
  std::vector<NamedDraft> subs;  // sub-tickets by name
};
struct NamedDraft {
  std::string name;
  Draft draft;
};

struct ItemReader {
  Ticket* ticket;
  bool ok;
};

void readItem(const void* key, const void* value, void* context) {
  auto* reader = static_cast<ItemReader*>(context);
  if (!reader->ok) return;
  if (!isString(key) || !hasType(value, CFDictionaryGetTypeID())) {
    reader->ok = false;
    return;
  }
  auto form = static_cast<CFDictionaryRef>(value);
  CFTypeRef v = getValue(form, "Value");
  CFTypeRef client = getValue(form, "Client");
  CFTypeRef locked = getValue(form, "Locked");
  if (!v || !isString(client) || !hasType(locked, CFBooleanGetTypeID())) {
    reader->ok = false;
    return;
  }
  Item item;
  item.key = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, static_cast<CFStringRef>(key)));
  item.value = copyValue(v);
  item.client = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, static_cast<CFStringRef>(client)));
  item.locked = CFBooleanGetValue(static_cast<CFBooleanRef>(locked));
  if (!item.value) {
    reader->ok = false;
    return;
  }
  reader->ticket->items.set(static_cast<CFStringRef>(key), std::move(item));
}

bool decode(CFTypeRef form, Draft& out);

struct SubReader {
  Draft* parent;
  bool ok;
};

void readSub(const void* key, const void* value, void* context) {
  auto* reader = static_cast<SubReader*>(context);
  if (!reader->ok) return;
  Draft sub;
  if (!isString(key) || !decode(value, sub) || !CFEqual(sub.ticket->type.get(), key)) {
    reader->ok = false;
    return;
  }
  reader->parent->subs.push_back(NamedDraft{cf::stringToUTF8(static_cast<CFStringRef>(key)), std::move(sub)});
}

bool decode(CFTypeRef form, Draft& out) {
  if (!hasType(form, CFDictionaryGetTypeID())) return false;
  auto dict = static_cast<CFDictionaryRef>(form);
  CFTypeRef version = getValue(dict, "PlatformTicketFormat");
  SInt32 v = 0;
  if (!hasType(version, CFNumberGetTypeID()) || !CFNumberGetValue(static_cast<CFNumberRef>(version),
                                                                  kCFNumberSInt32Type, &v) || v != kFormatVersion)
    return false;
  CFTypeRef type = getValue(dict, "Type");
  CFTypeRef creator = getValue(dict, "Creator");
  CFTypeRef items = getValue(dict, "Items");
  CFTypeRef subs = getValue(dict, "SubTickets");
  CFTypeRef ppd = getValue(dict, "PPD");
  if (!isString(type) || (creator && !isString(creator)) || !hasType(items, CFDictionaryGetTypeID()) ||
      (subs && !hasType(subs, CFDictionaryGetTypeID())) || (ppd && !hasType(ppd, CFDictionaryGetTypeID())))
    return false;
  out.ticket = std::make_unique<Ticket>();
  out.ticket->type = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, static_cast<CFStringRef>(type)));
  if (creator) out.ticket->creator = cf::Ref<>::adopt(CFStringCreateCopy(nullptr, static_cast<CFStringRef>(creator)));
  ItemReader itemReader{out.ticket.get(), true};
  CFDictionaryApplyFunction(static_cast<CFDictionaryRef>(items), readItem, &itemReader);
  if (!itemReader.ok) return false;
  if (subs) {
    SubReader subReader{&out, true};
    CFDictionaryApplyFunction(static_cast<CFDictionaryRef>(subs), readSub, &subReader);
    if (!subReader.ok) return false;
  }
  if (ppd) {
    out.ticket->ppd = cf::Ref<>::adopt(CFPropertyListCreateDeepCopy(nullptr, ppd, kCFPropertyListMutableContainersAndLeaves));
    if (!out.ticket->ppd) return false;
  }
  return true;
}

// Puts a checked tree in the table, children first.
PMTicketRef registerDraft(Draft& draft) {
  std::vector<PMTicketRef> made;
  for (auto& sub : draft.subs) {
    PMTicketRef child = registerDraft(sub.draft);
    if (!child) {
      for (PMTicketRef m : made) PMTicketRelease(m);
      return nullptr;
    }
    made.push_back(child);
    draft.ticket->subTickets[sub.name] = PlatformTicketHandle(child);
  }
  PMTicketRef ref = adopt(std::move(draft.ticket));
  if (!ref)
    for (PMTicketRef m : made) PMTicketRelease(m);
  return ref;
}

bool writeAll(int fd, const UInt8* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, bytes, length);
    if (n < 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace
}  // namespace print

extern "C" {

OSStatus PMTicketToXML(PMTicketRef ticket, CFDataRef* xmlData) {
  if (!xmlData) return kPMInvalidParameter;
  print::Lock lock(print::tableMutex());
  if (!print::find(ticket)) return kPMInvalidTicket;
  cf::Ref<> form = print::encode(PlatformTicketHandle(ticket));
  if (!form) return kPMGeneralError;
  CFDataRef data = CFPropertyListCreateXMLData(nullptr, form.get());
  if (!data) return kPMWriteFailed;
  *xmlData = data;
  return kPMNoError;
}

OSStatus PMXMLToTicket(CFAllocatorRef, CFDataRef xmlData, PMTicketRef* ticket) {
  if (!ticket || !xmlData || CFGetTypeID(xmlData) != CFDataGetTypeID()) return kPMInvalidParameter;
  CFStringRef error = nullptr;
  cf::Ref<> form = cf::Ref<>::adopt(CFPropertyListCreateFromXMLData(nullptr, xmlData, kCFPropertyListImmutable, &error));
  if (error) {
    std::fprintf(stderr, "PMXMLToTicket: %s\n", cf::stringToUTF8(error).c_str());
    CFRelease(error);
  }
  print::Draft draft;
  if (!form || !print::decode(form.get(), draft)) {
    if (form) std::fprintf(stderr, "PMXMLToTicket: not a ticket\n");
    return kPMReadFailed;
  }
  print::Lock lock(print::tableMutex());
  PMTicketRef made = print::registerDraft(draft);
  if (!made) return kPMGeneralError;
  *ticket = made;
  return kPMNoError;
}

OSStatus PMTicketWriteXMLToFile(PMTicketRef ticket, const char* path) {
  if (!path || !*path) return kPMInvalidParameter;
  CFDataRef raw = nullptr;
  OSStatus status = PMTicketToXML(ticket, &raw);
  if (status != kPMNoError) return status;
  cf::Ref<> data = cf::Ref<>::adopt(raw);
  std::string temp = std::string(path) + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return kPMWriteFailed;
  bool ok = print::writeAll(fd, CFDataGetBytePtr(raw), static_cast<size_t>(CFDataGetLength(raw))) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path) != 0) {
    ::unlink(temp.c_str());
    std::fprintf(stderr, "PMTicketWriteXMLToFile: cannot write %s\n", path);
    return kPMWriteFailed;
  }
  return kPMNoError;
}

OSStatus PMTicketReadXMLFromFile(CFAllocatorRef allocator, const char* path, PMTicketRef* ticket) {
  if (!path || !ticket) return kPMInvalidParameter;
  FILE* f = std::fopen(path, "rb");
  if (!f) return kPMReadFailed;
  std::vector<UInt8> bytes;
  UInt8 buffer[8192];
  size_t n;
  // Tickets are small; a file beyond 64 MiB is not one.
  constexpr size_t kLimit = 64u << 20;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= kLimit)
    bytes.insert(bytes.end(), buffer, buffer + n);
  bool failed = std::ferror(f) != 0 || bytes.size() > kLimit;
  std::fclose(f);
  if (failed) return kPMReadFailed;
  cf::Ref<> data = cf::Ref<>::adopt(CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
  return PMXMLToTicket(allocator, static_cast<CFDataRef>(data.get()), ticket);
}

}  // extern "C"
