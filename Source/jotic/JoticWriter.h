// The job-ticket writer's output: the sink every emitter writes through, the
// stream the export writes to, and the escaping of the strings taken from
// the ticket.
//
// Process-wide state (JoticWriter.cpp):
//   jotic_ofp   the stream DevWriteJotic writes to: set by WriteJOTIC for one
//               export and reset to NULL when it ends. While it is NULL
//               DevWriteJotic writes nothing and fails (the writer never
//               falls back to standard output).
//   writeData   the sink {0, DevWriteJotic} the export writes through.
// Main thread only; the export is not reentrant.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cf.h"

extern "C" {

// Where emitted text goes: out(handle, text, length) with text
// NUL-terminated; an output function may take either the length or the
// terminator as the end. Answers 0 when everything was taken.
typedef int (*JoticOutputProc)(int handle, const char* text, size_t length);
struct JoticWriteSink {
  int handle;
  JoticOutputProc out;
};

extern FILE* jotic_ofp;
extern JoticWriteSink writeData;

// Writes text to jotic_ofp with fputs; -1 when there is no stream or the
// write fails (the stream's error flag is then set as well).
int DevWriteJotic(int handle, const char* text, size_t length);

// A new mutable string (the caller releases it) holding string escaped for
// XML text and attribute values: "&", "<", ">", "'" and '"' become entities,
// a carriage return becomes "&#13;", characters XML 1.0 does not allow (C0
// controls other than tab, line feed and carriage return; U+FFFE, U+FFFF;
// lone surrogates) are dropped, everything else is kept. NULL gives an
// empty string; the dictionary is not used.
CFMutableStringRef XMLCreateStringByEscapingEntities(CFAllocatorRef allocator, CFStringRef string,
                                                     CFDictionaryRef entitiesDictionary);

}  // extern "C"

// Bounds of JoticEscape, in bytes of UTF-8.
struct JoticEscapeLimits {
  // The string is first cut to at most this many bytes of its own UTF-8,
  // at a character boundary, before it is escaped.
  size_t sourceBytes = std::string::npos;
  // The escaped text is then kept to at most this many bytes, never cutting
  // a character or an entity.
  size_t escapedBytes = std::string::npos;
};

// The string escaped as XMLCreateStringByEscapingEntities does, as UTF-8.
std::string JoticEscape(CFStringRef string, JoticEscapeLimits limits = {});

// Sends the text to the sink.
void JoticWrite(const JoticWriteSink* sink, const std::string& text);
