// Plug-ins: bundles that offer factories, functions that make instances of
// plug-in types, both named by UUIDs.
//
// A plug-in is the same object as its bundle. CFPlugInCreate registers what
// the information dictionary declares:
//   CFPlugInFactories  dictionary: factory UUID string -> name of the
//                      factory function in the bundle's executable
//   CFPlugInTypes      dictionary: type UUID string -> array of factory
//                      UUID strings that make that type
// UUIDs compare by value. A key that is not a UUID is skipped with a line on
// standard error. CFPlugInDynamicRegistration is not supported: a plug-in
// that asks for it gets only its static registration.
//
// A factory function has the form
//   void* factory(CFAllocatorRef allocator, CFUUIDRef typeUUID);
// and answers an interface pointer (see CFPlugInCOM.h) or NULL.
// While a factory has instances (CFPlugInAddInstanceForFactory), it keeps its
// plug-in alive and the plug-in's code loaded.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFBundle.h"
#include "platform/cf/CFPlugInCOM.h"
#include "platform/cf/CFUUID.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __CFBundle* CFPlugInRef;
typedef void* (*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

extern const CFStringRef kCFPlugInFactoriesKey;
extern const CFStringRef kCFPlugInTypesKey;
extern const CFStringRef kCFPlugInDynamicRegistrationKey;

CFTypeID CFPlugInGetTypeID(void);

// Creates or finds the bundle at url and registers its factories and types
// (once per bundle). NULL when the folder does not exist.
CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);

// The factories registered for a type, as a new array of CFUUIDs (empty when
// there are none).
CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID);
CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn);

// Calls the factory (loading its plug-in's executable and looking the
// function up by name when needed) and answers its result. NULL, with a line
// on standard error, when the factory is unknown, is not registered for the
// type, or cannot be loaded.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

// Registration. Registering a factory UUID that is already registered fails.
Boolean CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction func);
Boolean CFPlugInRegisterFactoryFunctionByName(CFUUIDRef factoryUUID, CFPlugInRef plugIn, CFStringRef functionName);
// A factory with live instances stays usable by them until the last one is
// removed, but is no longer found or called.
Boolean CFPlugInUnregisterFactory(CFUUIDRef factoryUUID);
// Fails when the factory is not registered.
Boolean CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
Boolean CFPlugInUnregisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

// Instance bookkeeping, called by the instances a factory makes. Removing
// more instances than were added is refused with a line on standard error.
void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);

#ifdef __cplusplus
}
#endif
