// Relocatable blocks (Handles) for the calls that hand data to the caller in
// one, such as ReadIconFile. A Handle points to the block's master pointer;
// the block stays where it is while it lives.
#pragma once

#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Zero-filled; NULL for a negative size.
Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
// NULL is ignored.
void DisposeHandle(Handle h);
// 0 for NULL or a handle this process did not make.
Size GetHandleSize(Handle h);
// Keeps the leading bytes; new bytes are zero. *h may move.
void SetHandleSize(Handle h, Size newSize);
OSErr MemError(void);
void HLock(Handle h);
void HUnlock(Handle h);

#ifdef __cplusplus
}
#endif
