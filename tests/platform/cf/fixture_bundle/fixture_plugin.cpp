// The executable of the fixture bundle: a plain function, a data symbol and
// a plug-in factory whose instances follow the COM rules and report
// themselves to CFPlugIn.
#include <cstdlib>

#include "platform/cf.h"

namespace {

// 6C1A0E52-3F7B-4D2A-9E61-0B5C7D8E9F01, the only type the factory makes.
CFUUIDRef fixtureType() {
  return CFUUIDGetConstantUUIDWithBytes(nullptr, 0x6C, 0x1A, 0x0E, 0x52, 0x3F, 0x7B, 0x4D, 0x2A, 0x9E, 0x61, 0x0B,
                                        0x5C, 0x7D, 0x8E, 0x9F, 0x01);
}

// A3B4C5D6-E7F8-4901-8A2B-3C4D5E6F7081, the factory itself.
CFUUIDRef fixtureFactory() {
  return CFUUIDGetConstantUUIDWithBytes(nullptr, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x49, 0x01, 0x8A, 0x2B, 0x3C,
                                        0x4D, 0x5E, 0x6F, 0x70, 0x81);
}

struct Instance {
  IUnknownVTbl* vtbl;  // points at table, as an interface pointer must
  IUnknownVTbl table;
  ULONG count;
};

ULONG instanceAddRef(void* self) { return self ? ++static_cast<Instance*>(self)->count : 0; }

ULONG instanceRelease(void* self) {
  auto* instance = static_cast<Instance*>(self);
  if (!instance || instance->count == 0) return 0;
  if (--instance->count > 0) return instance->count;
  CFPlugInRemoveInstanceForFactory(fixtureFactory());
  std::free(instance);
  return 0;
}

HRESULT instanceQueryInterface(void* self, REFIID iid, LPVOID* out) {
  CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(nullptr, iid);
  bool isUnknown = CFEqual(asked, kIUnknownUUID);
  CFRelease(asked);
  if (!isUnknown) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  instanceAddRef(self);
  *out = self;
  return S_OK;
}

}  // namespace

extern "C" {

int FixtureCounter = 42;

int FixtureAdd(int a, int b) { return a + b; }

void* FixtureFactory(CFAllocatorRef, CFUUIDRef typeUUID) {
  if (!CFEqual(typeUUID, fixtureType())) return nullptr;
  auto* instance = static_cast<Instance*>(std::calloc(1, sizeof(Instance)));
  if (!instance) return nullptr;
  instance->table = IUnknownVTbl{nullptr, instanceQueryInterface, instanceAddRef, instanceRelease};
  instance->vtbl = &instance->table;
  instance->count = 1;
  CFPlugInAddInstanceForFactory(fixtureFactory());
  return instance;
}

}  // extern "C"
