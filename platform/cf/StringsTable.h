// Internal to the platform library: string tables (.strings files).
#pragma once

#include <string>

#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFString.h"

namespace cf {

// Parses a string table:
//
//   /* comment */  // comment
//   "key" = "value";
//   simple_word = "value";
//   "key";                      (the value is the key itself)
//
// Quoted strings know the escapes \" \\ \' \n \t \r \a \b \f \v, \Uxxxx (four
// hex digits, one UTF-16 unit) and \ooo (one to three octal digits, the
// Latin-1 character of that value). Unquoted words are made of letters,
// digits and _ $ + / : . - . A later entry for the same key replaces an
// earlier one. The text is UTF-8 (with or without a byte-order mark), or
// UTF-16 with a byte-order mark, little or big endian. A file that is an XML
// property list holding a dictionary of strings is accepted as well.
//
// Answers a new immutable dictionary of CFString keys and values, or NULL
// with *error (when error is not NULL) naming the line of the fault.
CFDictionaryRef CreateStringsTableFromData(CFDataRef data, std::string* error);

}  // namespace cf
