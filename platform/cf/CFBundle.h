// Bundles: a folder holding an information dictionary, resources (some of
// them per localization) and a shared object.
//
// Layout, below the bundle folder X.bundle:
//   Contents/Info.plist                       the information dictionary
//   Contents/Resources/                       resources
//   Contents/Resources/<loc>.lproj/           localized resources; searched
//                                             in the order English, en, Base
//   Contents/Linux/<CFBundleExecutable>       the shared object
// A folder without Contents/ is a flat bundle: Info.plist, the resources and
// the executable sit in the folder itself (the main bundle of a program that
// is not inside a bundle is one).
//
// Every bundle created in the process is found again by its path (creating
// the same folder twice answers the same bundle, retained) and by its
// identifier, until its last reference goes. Get results are borrowed;
// Create and Copy results belong to the caller.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFURL* CFURLRef;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFBundle* CFBundleRef;

// Keys of the information dictionary.
extern const CFStringRef kCFBundleInfoDictionaryVersionKey;
extern const CFStringRef kCFBundleExecutableKey;
extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFBundleVersionKey;
extern const CFStringRef kCFBundleNameKey;
extern const CFStringRef kCFBundleDevelopmentRegionKey;

CFTypeID CFBundleGetTypeID(void);

// NULL when the folder does not exist. A missing or malformed Info.plist
// still gives a bundle, with an empty information dictionary (and a line on
// standard error for a malformed one).
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The bundle of the running program: the folder of its executable (or the
// bundle around it when the executable sits in X/Contents/Linux). Never
// released; NULL only when the executable cannot be found.
CFBundleRef CFBundleGetMainBundle(void);
// A bundle created in this process whose identifier is bundleID; NULL when
// there is none.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);

// The information dictionary; never NULL for a bundle.
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
// The localized information dictionary: the strings table "InfoPlist",
// found as the resource InfoPlist.strings is; NULL when there is none.
CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle);
// The localized value when there is one, else the one of the information
// dictionary.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
// CFBundleVersion as a packed number: "M.m.b[dabf]n" gives two BCD digits of
// major, one nibble each of minor and bug-fix, a stage byte (0x20
// development, 0x40 alpha, 0x60 beta, 0x80 final) and the non-release
// revision (0 to 255). A number value is answered as it is; 0 when the
// version is missing or not of that form.
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle);

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// Contents/Linux/<CFBundleExecutable>; NULL when the bundle names none or
// the file is missing.
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);

// The resource name.type (type NULL or empty: name is the whole file name)
// in Resources/subDir, else in the localization folders. Names are
// case-sensitive. A name, type or subDir whose ".." components would leave
// the resources folder, or that is an absolute path, finds nothing. A
// resource found is remembered for the bundle's life (a loaded bundle's
// resources stay where they are): asking again searches no folder.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
// Every resource of that type (NULL: of any type) in Resources/subDir and in
// the localization folders, a name found in several places once (the first
// place wins), sorted by name. Never NULL for a bundle.
CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType, CFStringRef subDirName);

// The value of key in the strings table tableName (NULL: "Localizable"),
// read once from <table>.strings and kept. A key the table does not hold
// answers value when it is a non-empty string, else the key itself. A
// malformed table is reported once on standard error and holds no keys.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName);

#define CFCopyLocalizedString(key, comment) CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), NULL)
#define CFCopyLocalizedStringFromTable(key, tbl, comment) \
  CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), (tbl))
#define CFCopyLocalizedStringFromTableInBundle(key, tbl, bundle, comment) \
  CFBundleCopyLocalizedString((bundle), (key), (key), (tbl))
#define CFCopyLocalizedStringWithDefaultValue(key, tbl, bundle, value, comment) \
  CFBundleCopyLocalizedString((bundle), (key), (value), (tbl))

// Loading the shared object (dlopen with RTLD_NOW | RTLD_LOCAL). A failure is
// reported on standard error with the loader's message and answers false.
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
void CFBundleUnloadExecutable(CFBundleRef bundle);
// The address of an exported symbol, loading the executable first when
// needed; NULL when it cannot be loaded or does not export the name.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);

#ifdef __cplusplus
}
#endif
