/*
 * Turns session data into tickets and moves typed values in and out of CF dictionaries. The
 * getters check the CF type before converting, and the setters drop their own reference once the
 * dictionary has the value. Missing arguments make the dictionary helpers do nothing or answer
 * false or NULL.
 */
#include "services/TicketAccess.h"

OSStatus GetTicketFromSession(PMPrintSession session, CFStringRef ticketName, PMTicketRef* out) {
  CFTypeRef data = nullptr;
  OSStatus status = PMSessionGetDataFromSession(session, ticketName, &data);
  if (status != noErr) return status;
  if (!data || !out) return noErr;
  SInt32 handle = 0;
  // Data that is not a number still ends in noErr with *out untouched, so callers must test *out
  // as well as the status.
  if (CFGetTypeID(data) == CFNumberGetTypeID() &&
      CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle))
    *out = PlatformTicketFromHandle(handle);
  return noErr;
}

Boolean GetCFIndexFromCFDictionary(CFDictionaryRef dict, const void* key, SInt32* out) {
  if (!dict || !key || !out) return false;
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  if (!value || CFGetTypeID(value) != CFNumberGetTypeID()) return false;
  CFIndex number = 0;
  if (!CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberCFIndexType, &number)) return false;
  *out = static_cast<SInt32>(number);
  return true;
}

void WriteTicketValue(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value) {
  // Widened first because the number is read through a pointer, with the width that the type
  // names.
  CFIndex number = value;
  CFDictionarySetNumber(dict, key, &number, kCFNumberCFIndexType);
}

void CFDictionarySetNumber(CFMutableDictionaryRef dict, const void* key, const void* valuePtr, CFNumberType type) {
  if (!dict || !key || !valuePtr) return;
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, valuePtr);
  if (!number) return;
  CFDictionarySetValue(dict, key, number);
  CFRelease(number);
}

Boolean CFDictionaryGetNumber(CFDictionaryRef dict, const void* key, void* outPtr, CFNumberType type) {
  if (!dict || !key || !outPtr) return false;
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  if (!value || CFGetTypeID(value) != CFNumberGetTypeID()) return false;
  // A lossy conversion answers false, as when 3.5 is read as an integer.
  return CFNumberGetValue(static_cast<CFNumberRef>(value), type, outPtr);
}

void CFDictionarySetCString(CFMutableDictionaryRef dict, const void* key, const char* cString,
                            CFStringEncoding encoding) {
  if (!dict || !key || !cString) return;
  // Bytes that are invalid in the encoding give NULL, and the key keeps its earlier value.
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, cString, encoding);
  if (!string) return;
  CFDictionarySetValue(dict, key, string);
  CFRelease(string);
}

CFMutableDictionaryRef CFDictionaryGetDictionaryOrCreate(CFMutableDictionaryRef dict, const void* key) {
  if (!dict || !key) return nullptr;
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  if (PlatformDictionaryIsMutable(value))
    return const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(value));
  // Writes into an immutable dictionary, or into something that is no
  // dictionary at all, would be lost: the caller gets one that keeps them.
  CFMutableDictionaryRef created =
      value && CFGetTypeID(value) == CFDictionaryGetTypeID()
          ? CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(value))
          : CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks);
  if (!created) return nullptr;
  // Takes the place of the old value, so a reference to the former dictionary no longer sees later
  // writes. The result lasts only while dict keeps it under key.
  CFDictionarySetValue(dict, key, created);
  CFRelease(created);
  return created;
}

void CFReleaseAndNULL(CFTypeRef* ref) {
  if (!ref || !*ref) return;
  CFRelease(*ref);
  *ref = nullptr;
}
