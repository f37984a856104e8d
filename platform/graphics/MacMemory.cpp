// Relocatable blocks.
//
// Process-wide state kept here: gBlocks, every live block keyed by its
// handle (the address of the block's master pointer), and gMemError, the
// status of the last call.
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/MacMemory.h"

namespace {

struct Block {
  std::vector<char> bytes;
  Ptr master = nullptr;
  void attach() { master = bytes.empty() ? nullptr : bytes.data(); }
};

std::map<Handle, std::unique_ptr<Block>> gBlocks;
OSErr gMemError = noErr;

Block* blockOf(Handle h) {
  auto it = gBlocks.find(h);
  return it == gBlocks.end() ? nullptr : it->second.get();
}

}  // namespace

extern "C" {

Handle NewHandle(Size byteCount) {
  if (byteCount < 0) {
    gMemError = paramErr;
    return nullptr;
  }
  auto block = std::make_unique<Block>();
  block->bytes.assign(size_t(byteCount), 0);
  block->attach();
  Handle h = &block->master;
  gBlocks.emplace(h, std::move(block));
  gMemError = noErr;
  return h;
}

Handle NewHandleClear(Size byteCount) { return NewHandle(byteCount); }

void DisposeHandle(Handle h) {
  gMemError = (h && gBlocks.erase(h) == 0) ? paramErr : noErr;
}

Size GetHandleSize(Handle h) {
  Block* b = blockOf(h);
  gMemError = b ? noErr : paramErr;
  return b ? Size(b->bytes.size()) : 0;
}

void SetHandleSize(Handle h, Size newSize) {
  Block* b = blockOf(h);
  if (!b || newSize < 0) {
    gMemError = paramErr;
    return;
  }
  b->bytes.resize(size_t(newSize), 0);
  b->attach();
  gMemError = noErr;
}

OSErr MemError(void) { return gMemError; }
void HLock(Handle) {}
void HUnlock(Handle) {}

}  // extern "C"
