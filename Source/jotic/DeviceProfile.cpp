// The device profile and its queries (see DeviceProfile.h).
//
// Process-wide state (owned here): gDeviceProfile, gDeviceProfileUsers,
// gDeviceProfileGeneration, and gProfileAsRead, the profile as last read
// with the URL of the resource it came from.
#include "jotic/DeviceProfile.h"

#include <vector>

#include "services/PaneServices.h"


namespace {

// Holds one reference while there are users. It can be null with users present, when the read
// failed.
CFDictionaryRef gDeviceProfile = nullptr;
// Counts calls of NimboInitialize not yet matched by NimboFinalize, including those whose read
// found no profile.
SInt32 gDeviceProfileUsers = 0;
UInt32 gDeviceProfileGeneration = 0;

// The resource is part of the bundle and does not change while the bundle
// is loaded, so the profile read for one pane serves every later pane of
// the process: a first user after the last one is gone takes it again
// instead of reading and parsing the file anew (the profile is immutable).
// Kept with the URL of the resource, so a profile read from another bundle
// never stands in for this one. Never freed; a failed read is not kept.
struct ProfileAsRead {
  // Owned, and set together with the profile: either both fields are null or both are set, which
  // lets readProfile compare the URL after testing the profile alone.
  CFURLRef url = nullptr;
  CFDictionaryRef profile = nullptr;
};
ProfileAsRead gProfileAsRead;

// Besides the value, the container's own type is checked, so look-ups can be nested without tests
// between them: a null or wrong node at one level gives nullptr at the next. The result is
// borrowed from the dictionary.
CFTypeRef typedValue(CFDictionaryRef dict, CFStringRef key, CFTypeID type) {
  if (!dict || !key || CFGetTypeID(dict) != CFDictionaryGetTypeID()) return nullptr;
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  return value && CFGetTypeID(value) == type ? value : nullptr;
}

// Returns a reference that the caller owns, from the kept profile or from a fresh read. The URL is
// looked up on each call because it is what shows whether the kept profile belongs to the current
// bundle.
CFDictionaryRef readProfile() {
  CFBundleRef bundle = GetPDEBundle();
  if (!bundle) return nullptr;
  CFURLRef url = CFBundleCopyResourceURL(bundle, CFSTR("Device Profile"), CFSTR("plist"), nullptr);
  if (!url) return nullptr;
  if (gProfileAsRead.profile && CFEqual(gProfileAsRead.url, url)) {
    CFRelease(url);
    // The extra retain gives the caller its own reference, so the release in NimboFinalize leaves
    // the kept one intact.
    return static_cast<CFDictionaryRef>(CFRetain(gProfileAsRead.profile));
  }
  CFDataRef data = nullptr;
  SInt32 error = 0;
  CFDictionaryRef profile = nullptr;
  if (CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data, nullptr, nullptr, &error) && data) {
    CFPropertyListRef list =
        CFPropertyListCreateWithData(kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr, nullptr);
    if (list && CFGetTypeID(list) == CFDictionaryGetTypeID())
      profile = static_cast<CFDictionaryRef>(list);
    else if (list)
      CFRelease(list);
  }
  if (data) CFRelease(data);
  if (profile) {
    if (gProfileAsRead.profile) CFRelease(gProfileAsRead.profile);
    if (gProfileAsRead.url) CFRelease(gProfileAsRead.url);
    // The kept record takes over the URL's reference, which is why only the other branch releases
    // it. The profile is retained once more because the original reference goes to the caller.
    gProfileAsRead = {url, static_cast<CFDictionaryRef>(CFRetain(profile))};
  } else {
    CFRelease(url);
  }
  return profile;
}

// The features of the profile, in enumeration order, that pass the test.
template <typename Test>
CFArrayRef collectFeatures(Test test) {
  CFMutableArrayRef result = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFDictionaryRef features = NimboDictionaryValue(gDeviceProfile, CFSTR("Features"));
  // No profile, or one without "Features", gives an empty array rather than null, so callers can
  // release the result without a test.
  if (!features) return result;
  const CFIndex count = CFDictionaryGetCount(features);
  std::vector<const void*> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(features, nullptr, values.data());
  for (const void* value : values) {
    if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID()) continue;
    CFDictionaryRef properties = NimboDictionaryValue(static_cast<CFDictionaryRef>(value), CFSTR("Properties"));
    // The array retains the feature dictionaries it holds, so they stay valid as long as the
    // caller keeps the array.
    if (properties && test(properties)) CFArrayAppendValue(result, value);
  }
  return result;
}

}  // namespace

CFDictionaryRef NimboDictionaryValue(CFDictionaryRef dict, CFStringRef key) {
  return static_cast<CFDictionaryRef>(typedValue(dict, key, CFDictionaryGetTypeID()));
}
CFStringRef NimboStringValue(CFDictionaryRef dict, CFStringRef key) {
  return static_cast<CFStringRef>(typedValue(dict, key, CFStringGetTypeID()));
}
CFNumberRef NimboNumberValue(CFDictionaryRef dict, CFStringRef key) {
  return static_cast<CFNumberRef>(typedValue(dict, key, CFNumberGetTypeID()));
}

void NimboInitialize() {
  // The user is counted before the read and even if it fails, so each Initialize can be matched by
  // one Finalize. With no profile loaded, the next user tries the read again.
  ++gDeviceProfileUsers;
  if (gDeviceProfile) return;
  gDeviceProfile = readProfile();
  // Two users in a row move the generation from 0 to 1 once; when both have left it is 2. A failed
  // read does not change it.
  if (gDeviceProfile) ++gDeviceProfileGeneration;
}

void NimboFinalize() {
  // An unmatched call is ignored; a negative count would make later users look like none.
  if (gDeviceProfileUsers <= 0) return;
  if (--gDeviceProfileUsers > 0) return;
  if (!gDeviceProfile) return;
  // This drops the users' reference. The copy in gProfileAsRead keeps the dictionary in memory for
  // the next first user.
  CFRelease(gDeviceProfile);
  gDeviceProfile = nullptr;
  ++gDeviceProfileGeneration;
}

Boolean NimboProfileLoaded() { return gDeviceProfile != nullptr; }

// Compare for equality with a remembered value, not for order, since the unsigned counter wraps.
UInt32 NimboProfileGeneration() { return gDeviceProfileGeneration; }

NimboFeature NimboGetFeature(CFStringRef featureID) {
  // The feature is borrowed from the profile. Retain it if it must outlast the last NimboFinalize.
  return NimboDictionaryValue(NimboDictionaryValue(gDeviceProfile, CFSTR("Features")), featureID);
}

CFArrayRef NimboGetFeaturesWithPropertyAndValue(CFStringRef key, CFTypeRef value) {
  return collectFeatures([&](CFDictionaryRef properties) {
    // A null key matches no feature. A null value asks for presence alone.
    CFTypeRef held = key ? CFDictionaryGetValue(properties, key) : nullptr;
    return held && (!value || CFEqual(held, value));
  });
}

// Presence is enough here: a feature whose property is false is also returned.
CFArrayRef NimboGetFeaturesWithProperty(CFStringRef key) { return NimboGetFeaturesWithPropertyAndValue(key, nullptr); }

CFDictionaryRef NimboGetFeatureSyntax(NimboFeature feature, CFStringRef syntaxName) {
  return NimboDictionaryValue(NimboDictionaryValue(feature, CFSTR("Syntax")), syntaxName);
}

CFTypeRef NimboGetFeatureProperty(NimboFeature feature, CFStringRef key) {
  CFDictionaryRef properties = NimboDictionaryValue(feature, CFSTR("Properties"));
  // The value is returned whatever its type, so the caller must check the type before casting.
  return properties && key ? CFDictionaryGetValue(properties, key) : nullptr;
}

CFArrayRef NimboGetKeywordsWithPropertyAndValue(NimboFeature feature, CFStringRef key, CFTypeRef value) {
  CFMutableArrayRef result = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  CFDictionaryRef keywords = NimboGetFeatureSyntax(feature, CFSTR("Keyword"));
  // Unlike the feature query, a null value here gives an empty array and does not mean "any
  // value".
  if (!keywords || !key || !value) return result;
  const CFIndex count = CFDictionaryGetCount(keywords);
  std::vector<const void*> values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(keywords, nullptr, values.data());
  for (const void* keyword : values) {
    if (!keyword || CFGetTypeID(keyword) != CFDictionaryGetTypeID()) continue;
    CFDictionaryRef properties = NimboDictionaryValue(static_cast<CFDictionaryRef>(keyword), CFSTR("Properties"));
    CFTypeRef held = properties ? CFDictionaryGetValue(properties, key) : nullptr;
    // The array receives the keyword dictionaries, not their IDs.
    if (held && CFEqual(held, value)) CFArrayAppendValue(result, keyword);
  }
  return result;
}

Boolean NimboGetFeatureDefaultValue(NimboFeature feature, CFStringRef* syntaxName, CFTypeRef* value) {
  if (CFDictionaryRef keywords = NimboGetFeatureSyntax(feature, CFSTR("Keyword"))) {
    const CFIndex count = CFDictionaryGetCount(keywords);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    // Keys and values come back in matching positions, so keys[i] is the ID of the keyword in
    // values[i].
    CFDictionaryGetKeysAndValues(keywords, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
      if (!values[i] || CFGetTypeID(values[i]) != CFDictionaryGetTypeID()) continue;
      if (!keys[i] || CFGetTypeID(keys[i]) != CFStringGetTypeID()) continue;
      CFTypeRef isDefault = CFDictionaryGetValue(static_cast<CFDictionaryRef>(values[i]), CFSTR("Default"));
      // This compares with the boolean object itself, so a number 1 is not a default. If several
      // keywords are marked, the dictionary's enumeration order decides, and that order is not
      // guaranteed.
      if (isDefault == kCFBooleanTrue) {
        if (syntaxName) *syntaxName = CFSTR("Keyword");
        if (value) *value = keys[i];
        return true;
      }
    }
  }
  if (CFStringRef name = NimboStringValue(NimboGetFeatureSyntax(feature, CFSTR("Name")), CFSTR("Default"))) {
    if (syntaxName) *syntaxName = CFSTR("Name");
    if (value) *value = name;
    return true;
  }
  if (CFNumberRef number = NimboNumberValue(NimboGetFeatureSyntax(feature, CFSTR("Number")), CFSTR("Default"))) {
    if (syntaxName) *syntaxName = CFSTR("Number");
    if (value) *value = number;
    return true;
  }
  return false;
}
