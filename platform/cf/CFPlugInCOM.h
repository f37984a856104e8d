// The COM-style conventions plug-in interfaces follow: status codes,
// interface identifiers passed by value, and the IUnknown function table
// that every interface table begins with.
//
// An interface pointer points at a pointer to its function table; the first
// three functions after the reserved word are QueryInterface, AddRef and
// Release, whatever the interface.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFUUID.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;
typedef CFUUIDBytes REFIID;

#define S_OK ((HRESULT)0x00000000)
#define E_NOINTERFACE ((HRESULT)0x80000004)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)

// 00000000-0000-0000-C000-000000000046: the interface every object answers.
#define kIUnknownUUID                                                                                         \
  CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \
                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
#define IUnknownUUID kIUnknownUUID

// The first members of every interface function table.
#define IUNKNOWN_C_GUTS                                                 \
  void* _reserved;                                                      \
  HRESULT (*QueryInterface)(void* thisPointer, REFIID iid, LPVOID* ppv); \
  ULONG (*AddRef)(void* thisPointer);                                   \
  ULONG (*Release)(void* thisPointer)

typedef struct IUnknownVTbl {
  IUNKNOWN_C_GUTS;
} IUnknownVTbl;

#ifdef __cplusplus
}
#endif
