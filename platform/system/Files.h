// File references: the record shared by the file calls (platform/system.h)
// and the drawing and icon calls (platform/graphics.h). In this system an
// FSRef and an FSSpec both name a file by its POSIX path (UTF-8,
// NUL-terminated, at most kFSRefPathCapacity - 1 bytes); they are plain
// records that may be copied by assignment.
#pragma once

#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kFSRefPathCapacity = 1024 };
typedef struct FSRef {
  char path[kFSRefPathCapacity];
} FSRef;
typedef struct FSSpec {
  char path[kFSRefPathCapacity];
} FSSpec;
typedef FSSpec* FSSpecPtr;

#ifdef __cplusplus
}
#endif
