// The one way the product obtains a ticket from a print session, and the
// small dictionary helpers every panel shares for the dictionaries that
// travel inside the print-settings ticket.
//
// Whole numbers the product keeps in its own dictionaries are CFNumbers of
// kCFNumberCFIndexType (signed 32-bit); 0x80000000 is the unset value.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"

// The ticket the session holds as data under ticketName (a CFNumber whose
// signed 32-bit value is the ticket's handle). A failing session call's
// status is returned and *out is left alone; a session without that data
// answers 0 and leaves *out alone as well (callers set it to NULL first).
OSStatus GetTicketFromSession(PMPrintSession session, CFStringRef ticketName, PMTicketRef* out);

// True only when dict and key are given, the key holds a CFNumber and its
// value converts exactly to a CFIndex into *out.
Boolean GetCFIndexFromCFDictionary(CFDictionaryRef dict, const void* key, SInt32* out);

// Stores value as a CFIndex CFNumber under key, replacing any value.
void WriteTicketValue(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value);

// Stores the number valuePtr points to, of the given type, under key.
void CFDictionarySetNumber(CFMutableDictionaryRef dict, const void* key, const void* valuePtr, CFNumberType type);

// True only when key holds a CFNumber whose value converts exactly to type
// into *outPtr (an inexact conversion may still have written *outPtr).
Boolean CFDictionaryGetNumber(CFDictionaryRef dict, const void* key, void* outPtr, CFNumberType type);

// Stores the C string, read in the given encoding, as a CFString under key.
void CFDictionarySetCString(CFMutableDictionaryRef dict, const void* key, const char* cString,
                            CFStringEncoding encoding);

// The mutable dictionary under key, so that what the caller writes into it
// lands in dict. A key without a value gets a new empty mutable dictionary;
// an immutable dictionary under key is replaced by a mutable copy of it, and
// a value of another type by a new empty one. Kept alive by dict, not owned
// by the caller; NULL only when the dictionary cannot be made.
CFMutableDictionaryRef CFDictionaryGetDictionaryOrCreate(CFMutableDictionaryRef dict, const void* key);

// Releases what *ref holds, when anything, and sets it to NULL.
void CFReleaseAndNULL(CFTypeRef* ref);
