// File references of the drawing and icon calls. In this system an FSRef and
// an FSSpec both name a file by its POSIX path (UTF-8, NUL-terminated); they
// are plain records that may be copied by assignment.
#pragma once

#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifndef PLATFORM_FSSPEC_DEFINED
#define PLATFORM_FSSPEC_DEFINED 1
enum { kFSRefPathCapacity = 1024 };
typedef struct FSRef {
  char path[kFSRefPathCapacity];
} FSRef;
typedef struct FSSpec {
  char path[kFSRefPathCapacity];
} FSSpec;
typedef FSSpec* FSSpecPtr;
#endif

#ifdef __cplusplus
}
#endif
