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

#define SUCCEEDED(status) ((HRESULT)(status) >= 0)
#define FAILED(status) ((HRESULT)(status) < 0)

#define S_OK ((HRESULT)0x00000000)
#define S_FALSE ((HRESULT)0x00000001)
#define E_NOTIMPL ((HRESULT)0x80000001)
#define E_OUTOFMEMORY ((HRESULT)0x80000002)
#define E_INVALIDARG ((HRESULT)0x80000003)
#define E_NOINTERFACE ((HRESULT)0x80000004)
#define E_POINTER ((HRESULT)0x80000005)
#define E_HANDLE ((HRESULT)0x80000006)
#define E_ABORT ((HRESULT)0x80000007)
#define E_FAIL ((HRESULT)0x80000008)
#define E_ACCESSDENIED ((HRESULT)0x80000009)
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
