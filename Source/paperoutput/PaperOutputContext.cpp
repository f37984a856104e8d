// The Paper/Output panel's context, entry points and ticket synchronisation
// (see PaperOutputContext.h).
#include "paperoutput/PaperOutputContext.h"

const _FinishingNoneEncoding FinishingNoneEncodings[] = {
    {kNoneHolePunch, {0, 1, kHolePunchNone}, 3},
    {kNoneStaple, {0, kStapleNone, 0}, 2},
    {kNoneBind, {0, kBindNone, 0}, 2},
    {kNoneZFold, {0, 1, kZFoldNone}, 3},
    {kNoneFold, {0, 1, kFoldNoneCode}, 3},
};

bool IsFinishingValueNone(FinishingNoneKind kind, SInt32 value) {
  for (const _FinishingNoneEncoding& row : FinishingNoneEncodings) {
    if (row.kind != kind) continue;
    for (UInt8 i = 0; i < row.count; ++i)
      if (row.codes[i] == value) return true;
    return false;
  }
  return false;
}
