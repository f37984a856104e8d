// The format-string engine behind CFStringCreateWithFormat and
// CFStringAppendFormat, for C++ code that holds a format (for example a
// looked-up localized text) and its own arguments.
//
// Arguments travel as FormatArg records that know their kind, so a format
// with more conversions than arguments prints nothing for the conversions
// left over (and one line on standard error), and an argument whose kind
// does not fit its conversion is converted where that makes sense (an
// integer for %f, a C string for %@) or printed as nothing; it is never
// taken for a pointer.
//
//   const cf::FormatArg args[] = {cf::FormatArg::of(name), cf::FormatArg::of(count)};
//   CFStringRef s = cf::createStringWithFormat(format, args, 2);
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

#include "platform/cf/CFBase.h"

namespace cf {

struct FormatArg {
  enum class Kind : uint8_t {
    Missing,     // no argument
    Signed,      // i
    Unsigned,    // u
    Double,      // d
    LongDouble,  // ld
    CString,     // s: char text (UTF-8)
    UniString,   // us: NUL-terminated UniChar text
    WideString,  // ws: NUL-terminated wchar_t text
    Pointer      // p: any other pointer; a CF object for %@
  };

  Kind kind = Kind::Missing;
  uint8_t bits = 0;  // integers: the width of the caller's type
  // Beside the union, not in it: a union holding a long double is passed
  // differently by old compilers, and GCC notes that at every caller.
  long double ld = 0;
  union {
    int64_t i;
    uint64_t u;
    double d;
    const char* s;
    const UniChar* us;
    const wchar_t* ws;
    const void* p;
  };

  FormatArg() : i(0) {}

  // The record for one argument, by its C++ type. Class types do not
  // compile.
  template <typename T>
  static FormatArg of(T value) {
    using U = std::remove_cv_t<T>;
    FormatArg a;
    if constexpr (std::is_enum_v<U>) {
      return of(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_integral_v<U>) {
      a.bits = static_cast<uint8_t>(sizeof(U) * 8);
      if constexpr (std::is_signed_v<U>) {
        a.kind = Kind::Signed;
        a.i = value;
      } else {
        a.kind = Kind::Unsigned;
        a.u = value;
      }
    } else if constexpr (std::is_same_v<U, long double>) {
      a.kind = Kind::LongDouble;
      a.ld = value;
    } else if constexpr (std::is_floating_point_v<U>) {
      a.kind = Kind::Double;
      a.d = value;
    } else if constexpr (std::is_null_pointer_v<U>) {
      a.kind = Kind::Pointer;
      a.p = nullptr;
    } else if constexpr (std::is_pointer_v<U>) {
      using P = std::remove_cv_t<std::remove_pointer_t<U>>;
      static_assert(!std::is_function_v<P>, "a function pointer is not a format argument");
      if constexpr (std::is_same_v<P, char> || std::is_same_v<P, signed char> || std::is_same_v<P, unsigned char>) {
        a.kind = Kind::CString;
        a.s = reinterpret_cast<const char*>(value);
      } else if constexpr (std::is_same_v<P, UniChar> || std::is_same_v<P, char16_t>) {
        a.kind = Kind::UniString;
        a.us = reinterpret_cast<const UniChar*>(value);
      } else if constexpr (std::is_same_v<P, wchar_t>) {
        a.kind = Kind::WideString;
        a.ws = value;
      } else {
        a.kind = Kind::Pointer;
        a.p = const_cast<const void*>(static_cast<const volatile void*>(value));
      }
    } else {
      static_assert(std::is_pointer_v<U>, "this type is not a format argument");
    }
    return a;
  }
};

// A new string (the caller releases it): format with args[0 .. count).
// NULL when format is not a string.
CFStringRef createStringWithFormat(CFStringRef format, const FormatArg* args, size_t count);
// Appends format with args[0 .. count) to a mutable string.
void appendFormat(CFMutableStringRef str, CFStringRef format, const FormatArg* args, size_t count);

}  // namespace cf
