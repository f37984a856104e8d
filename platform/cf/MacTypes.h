// Basic scalar types and status codes shared by every platform area.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Fixes the widths of the scalar types and the numbers of the shared status codes for C and C++
// alike. The names with a bit count rest on stdint.h, while Size, ItemCount, ByteCount and
// UniCharCount follow the platform's long and so differ in width between platforms.
typedef uint8_t  UInt8;
typedef int8_t   SInt8;
typedef uint16_t UInt16;
typedef int16_t  SInt16;
typedef uint32_t UInt32;
typedef int32_t  SInt32;
typedef uint64_t UInt64;
typedef int64_t  SInt64;
typedef float    Float32;
typedef double   Float64;

typedef unsigned char Boolean;
typedef SInt16   OSErr;
typedef SInt32   OSStatus;
typedef UInt32   FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef UInt16   UniChar;
typedef UInt32   UTF32Char;
typedef UniChar* UniCharPtr;
typedef unsigned long UniCharCount;
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStr255Param;
typedef char* Ptr;
typedef Ptr* Handle;
typedef long Size;
typedef unsigned long ItemCount;
typedef unsigned long ByteCount;
typedef UInt32 OptionBits;
// Fixed-point numbers: 16.16 (Fixed) and 2.30 (Fract, 0x40000000 is 1).
typedef SInt32 Fixed;
typedef SInt32 Fract;
typedef void* LogicalAddress;
typedef SInt16 ResID;
typedef double Duration;  /* not the original's millisecond integer; see cf/CFRunLoop.h */

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The enum has no name, so the codes serve as plain integers for OSErr and OSStatus alike. Even
// the lowest, -4213, fits the 16 bits of an OSErr.
enum {
  noErr = 0,
  paramErr = -50,
  memFullErr = -108,
  fnfErr = -43,
  ioErr = -36,
  eofErr = -39,
  dupFNErr = -48,
  unimpErr = -4,
  userCanceledErr = -128,
  resNotFound = -192,
  kNSLErrNullPtrError = -4213
};

#ifdef __cplusplus
}
#endif
