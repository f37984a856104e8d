// UTF-8 text of CF strings, for the code that keeps texts in std::string
// (file paths, library records) and hands them to CF and back.
//
// No process-wide state.
#pragma once

#include <optional>
#include <string>

#include "platform/cf.h"

// The string's text in UTF-8; nullopt for NULL or a string that cannot be
// converted.
std::optional<std::string> UTF8Text(CFStringRef s);

// A new string of the UTF-8 bytes (caller releases); NULL when they are not
// UTF-8.
CFStringRef CreateStringWithUTF8Text(const std::string& text);
