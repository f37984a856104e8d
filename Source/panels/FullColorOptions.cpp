// The full-colour record and its dictionary form (see FullColorOptions.h).
#include "panels/FullColorOptions.h"

#include <initializer_list>
#include <utility>

#include "services/TicketAccess.h"

namespace {

// Holds colour settings in plain fields and converts them to and from a Core Foundation
// dictionary. Numbers share one unset value, -2147483648, which lies outside each range the
// setters check. String fields hold retained references and, once constructed, change only through
// replace, so setDefaults has to run before anything is copied or read in. asTicket leaves out
// what is unset; a profile travels as one value, a name or a number, and fromTicket tells the two
// apart by type.
constexpr SInt32 kUnset = static_cast<SInt32>(0x80000000);

#define kLightnessKey CFSTR("FCLightness")
#define kContrastKey CFSTR("FCContrast")
#define kSaturationKey CFSTR("FCSaturation")
#define kColorCastKey CFSTR("FCColorCast")
#define kCyanRedKey CFSTR("FCCyanRed")
#define kMagentaGreenKey CFSTR("FCMagentaGreen")
#define kYellowBlueKey CFSTR("FCYellowBlue")
#define kTrappingKey CFSTR("FCTrapping")
#define kTrappingFastKey CFSTR("FCTrappingFastDirection")
#define kTrappingSlowKey CFSTR("FCTrappingSlowDirection")
#define kBlackOverprintKey CFSTR("FCBlackOverprint")
#define kTRCKey CFSTR("FCTRC")
#define kRGBImagesKey CFSTR("RGBImagesProfile")
#define kRGBTextKey CFSTR("RGBTextAndGraphicsProfile")
#define kCMYKImagesKey CFSTR("CMYKImagesProfile")
#define kCMYKTextKey CFSTR("CMYKTextAndGraphicsProfile")
#define kGrayImagesKey CFSTR("GrayImagesProfile")
#define kGrayTextKey CFSTR("GrayTextAndGraphicsProfile")
#define kDestinationKey CFSTR("DestinationProfile")
#define kImageRenderingKey CFSTR("ImageRendering")
#define kTextRenderingKey CFSTR("TextRendering")
#define kGraphicRenderingKey CFSTR("GraphicRendering")

// The unset value passes whatever the bounds are, so a setter can put a field back to unset. With
// -100 to 100, the value 100 passes and 101 fails.
bool inRange(SInt32 v, SInt32 lo, SInt32 hi) { return v == kUnset || (v >= lo && v <= hi); }

// A name a profile may have: at most 255 characters.
bool fitsProfileName(CFStringRef name) {
  // NULL fails here, so a setter that accepts NULL as a way to clear its field has to test for it
  // first. The length counts UTF-16 units, so a character outside the basic plane counts as two.
  return name && CFStringGetLength(name) <= FullColorOptions::kMaxProfileNameLength;
}

// CFGetTypeID must not be given NULL, which is what a dictionary lookup returns for a missing key,
// so the pointer is tested first.
bool isString(CFTypeRef v) { return v && CFGetTypeID(v) == CFStringGetTypeID(); }

// Keeps one reference per string field: the new value gains one and the old value loses one. A
// NULL value just clears the field. On entry the field must hold NULL or a live string, because
// the old pointer is released.
void replace(CFStringRef* field, CFStringRef value) {
  if (value == *field) return;
  if (value) CFRetain(value);
  if (*field) CFRelease(*field);
  *field = value;
}

// Serves the single-value getters. A string goes out without an added reference, so a caller that
// keeps it beyond the next setter call or the record's life must retain it.
template <typename T>
OSStatus give(T value, T* out) {
  if (!out) return paramErr;
  *out = value;
  return noErr;
}

// An unset number produces no key at all, so a reader finds the setting absent and does not meet
// -2147483648.
void setWhenSet(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value) {
  if (value != kUnset) WriteTicketValue(dict, key, value);
}

}  // namespace

FullColorOptions::FullColorOptions() { setDefaults(); }

FullColorOptions::FullColorOptions(const FullColorOptions& other) {
  // copyFrom releases whatever the string fields hold, so they must be NULL, not indeterminate,
  // before it runs.
  setDefaults();
  copyFrom(other);
}

FullColorOptions::FullColorOptions(CFDictionaryRef dict) {
  // Needed for the same reason as in the copy constructor. A string key that dict lacks then
  // leaves its field NULL, and a NULL dict gives a record of plain defaults.
  setDefaults();
  fromTicket(dict);
}

FullColorOptions& FullColorOptions::operator=(const FullColorOptions& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

FullColorOptions::~FullColorOptions() { releaseStrings(); }

// Overwrites the string pointers without releasing them, so it belongs in constructors only; on a
// record in use it would leak the held strings.
void FullColorOptions::setDefaults() {
  lightness_ = contrast_ = saturation_ = kUnset;
  cyanRed_ = magentaGreen_ = yellowBlue_ = kUnset;
  trapping_ = trappingFast_ = trappingSlow_ = kUnset;
  blackOverprint_ = kUnset;
  trc_ = NULL;
  rgbImages_ = rgbTextAndGraphics_ = cmykImages_ = cmykTextAndGraphics_ = Profile{kUnset, NULL};
  grayImages_ = grayTextAndGraphics_ = NULL;
  destination_ = Profile{kUnset, NULL};
  imageRendering_ = textRendering_ = graphicRendering_ = kUnset;
}

// Retains the new strings before releasing the old ones, so that fields
// shared with other stay alive.
void FullColorOptions::copyFrom(const FullColorOptions& o) {
  lightness_ = o.lightness_;
  contrast_ = o.contrast_;
  saturation_ = o.saturation_;
  cyanRed_ = o.cyanRed_;
  magentaGreen_ = o.magentaGreen_;
  yellowBlue_ = o.yellowBlue_;
  trapping_ = o.trapping_;
  trappingFast_ = o.trappingFast_;
  trappingSlow_ = o.trappingSlow_;
  blackOverprint_ = o.blackOverprint_;
  replace(&trc_, o.trc_);
  // Each pair joins a profile of this record to the same one of the other. Selector and name are
  // copied independently, so a name held behind a selector that does not use it is carried over
  // too.
  for (auto [mine, theirs] : {std::pair{&rgbImages_, &o.rgbImages_}, std::pair{&rgbTextAndGraphics_, &o.rgbTextAndGraphics_},
                              std::pair{&cmykImages_, &o.cmykImages_},
                              std::pair{&cmykTextAndGraphics_, &o.cmykTextAndGraphics_},
                              std::pair{&destination_, &o.destination_}}) {
    mine->selector = theirs->selector;
    replace(&mine->name, theirs->name);
  }
  replace(&grayImages_, o.grayImages_);
  replace(&grayTextAndGraphics_, o.grayTextAndGraphics_);
  imageRendering_ = o.imageRendering_;
  textRendering_ = o.textRendering_;
  graphicRendering_ = o.graphicRendering_;
}

void FullColorOptions::releaseStrings() {
  // Must list each string the record owns: a string field added to the class but not here would
  // never give its reference back. The fields are left NULL, so a second call does nothing.
  for (CFStringRef* s : {&trc_, &rgbImages_.name, &rgbTextAndGraphics_.name, &cmykImages_.name,
                         &cmykTextAndGraphics_.name, &grayImages_, &grayTextAndGraphics_, &destination_.name})
    replace(s, NULL);
}

CFMutableDictionaryRef FullColorOptions::asTicket() const {
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
  if (!dict) return NULL;
  setWhenSet(dict, kLightnessKey, lightness_);
  setWhenSet(dict, kContrastKey, contrast_);
  setWhenSet(dict, kSaturationKey, saturation_);
  // The cast is written whole or not at all: with cyan-red 10, magenta-green unset and yellow-blue
  // 0, no colour cast key appears. Zero counts as set.
  if (cyanRed_ != kUnset && magentaGreen_ != kUnset && yellowBlue_ != kUnset) {
    CFMutableDictionaryRef cast = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // When the inner dictionary cannot be made, just the colour cast is left out and the rest of
    // the form is still written.
    if (cast) {
      WriteTicketValue(cast, kCyanRedKey, cyanRed_);
      WriteTicketValue(cast, kMagentaGreenKey, magentaGreen_);
      WriteTicketValue(cast, kYellowBlueKey, yellowBlue_);
      CFDictionarySetValue(dict, kColorCastKey, cast);
      // dict was made with the CFType callbacks and retained cast when it was stored, so this
      // gives back only the reference from creation.
      CFRelease(cast);
    }
  }
  setWhenSet(dict, kTrappingKey, trapping_);
  // With trapping at any value but 1 the two directions stay in the record but are not written, so
  // a trip through the dictionary loses them.
  if (trapping_ == 1) {
    setWhenSet(dict, kTrappingFastKey, trappingFast_);
    setWhenSet(dict, kTrappingSlowKey, trappingSlow_);
  }
  setWhenSet(dict, kBlackOverprintKey, blackOverprint_);
  if (trc_) CFDictionarySetValue(dict, kTRCKey, trc_);
  // The selector that stands for a name differs by family, 5 for RGB and 3 for CMYK, so each row
  // carries its own. The profiles are held by reference, which is fine only because the table
  // lives no longer than this call.
  struct {
    CFStringRef key;
    const Profile& profile;
    SInt32 named;
  } const profiles[] = {{kRGBImagesKey, rgbImages_, kRGBNamedProfile},
                        {kRGBTextKey, rgbTextAndGraphics_, kRGBNamedProfile},
                        {kCMYKImagesKey, cmykImages_, kCMYKNamedProfile},
                        {kCMYKTextKey, cmykTextAndGraphics_, kCMYKNamedProfile}};
  for (const auto& p : profiles) {
    if (p.profile.selector == kUnset) continue;
    // A named selector without a name falls through to the number: RGB selector 5 with a NULL name
    // is stored as 5. With a name only the string is stored, and fromTicket restores the 5 from
    // its type.
    if (p.profile.selector == p.named && p.profile.name)
      CFDictionarySetValue(dict, p.key, p.profile.name);
    else
      WriteTicketValue(dict, p.key, p.profile.selector);
  }
  if (grayImages_) CFDictionarySetValue(dict, kGrayImagesKey, grayImages_);
  if (grayTextAndGraphics_) CFDictionarySetValue(dict, kGrayTextKey, grayTextAndGraphics_);
  // Follows the same rule as the table above, but stands here so that the key comes after the gray
  // profiles, in the order the header gives.
  if (destination_.selector != kUnset) {
    if (destination_.selector == kDestinationNamedProfile && destination_.name)
      CFDictionarySetValue(dict, kDestinationKey, destination_.name);
    else
      WriteTicketValue(dict, kDestinationKey, destination_.selector);
  }
  setWhenSet(dict, kImageRenderingKey, imageRendering_);
  setWhenSet(dict, kTextRenderingKey, textRendering_);
  setWhenSet(dict, kGraphicRenderingKey, graphicRendering_);
  return dict;
}

void FullColorOptions::fromTicket(CFDictionaryRef dict) {
  if (!dict) return;
  struct {
    CFStringRef key;
    SInt32* field;
  } const numbers[] = {{kLightnessKey, &lightness_},           {kContrastKey, &contrast_},
                       {kSaturationKey, &saturation_},         {kBlackOverprintKey, &blackOverprint_},
                       {kImageRenderingKey, &imageRendering_}, {kTextRenderingKey, &textRendering_},
                       {kGraphicRenderingKey, &graphicRendering_}};
  for (const auto& n : numbers) GetCFIndexFromCFDictionary(dict, n.key, n.field);
  CFTypeRef cast = CFDictionaryGetValue(dict, kColorCastKey);
  // A value of another type under this key is ignored. The components are read one by one, so a
  // cast with only one or two keys is accepted here, although asTicket writes only complete ones.
  if (cast && CFGetTypeID(cast) == CFDictionaryGetTypeID()) {
    auto castDict = static_cast<CFDictionaryRef>(cast);
    GetCFIndexFromCFDictionary(castDict, kCyanRedKey, &cyanRed_);
    GetCFIndexFromCFDictionary(castDict, kMagentaGreenKey, &magentaGreen_);
    GetCFIndexFromCFDictionary(castDict, kYellowBlueKey, &yellowBlue_);
  }
  // Trapping and its directions are read as a group: a missing direction goes back to unset, and
  // without the trapping key all three do, so no earlier direction lingers. The directions are
  // taken for any trapping number found, not just for 1.
  if (GetCFIndexFromCFDictionary(dict, kTrappingKey, &trapping_)) {
    if (!GetCFIndexFromCFDictionary(dict, kTrappingFastKey, &trappingFast_)) trappingFast_ = kUnset;
    if (!GetCFIndexFromCFDictionary(dict, kTrappingSlowKey, &trappingSlow_)) trappingSlow_ = kUnset;
  } else {
    trapping_ = trappingFast_ = trappingSlow_ = kUnset;
  }
  CFTypeRef trc = CFDictionaryGetValue(dict, kTRCKey);
  // The looked-up string belongs to dict, so replace takes a reference for the record. A missing
  // value or one of another type leaves the held name, and the 255 limit of the profile names is
  // not applied.
  if (isString(trc)) replace(&trc_, static_cast<CFStringRef>(trc));
  struct {
    CFStringRef key;
    Profile* profile;
    SInt32 named;
  } const profiles[] = {{kRGBImagesKey, &rgbImages_, kRGBNamedProfile},
                        {kRGBTextKey, &rgbTextAndGraphics_, kRGBNamedProfile},
                        {kCMYKImagesKey, &cmykImages_, kCMYKNamedProfile},
                        {kCMYKTextKey, &cmykTextAndGraphics_, kCMYKNamedProfile},
                        {kDestinationKey, &destination_, kDestinationNamedProfile}};
  for (const auto& p : profiles) {
    CFTypeRef value = CFDictionaryGetValue(dict, p.key);
    // The type picks the case: a string under the CMYK images key sets selector 3 and the name,
    // while a number touches only the selector and leaves the held name alone.
    if (isString(value)) {
      // A name over 255 characters is skipped whole, so selector and name keep their earlier pair
      // and the selector never announces a name that was not taken.
      if (fitsProfileName(static_cast<CFStringRef>(value))) {
        p.profile->selector = p.named;
        replace(&p.profile->name, static_cast<CFStringRef>(value));
      }
    } else {
      // Also runs when the key is missing, because isString is false for NULL.
      GetCFIndexFromCFDictionary(dict, p.key, &p.profile->selector);
    }
  }
  // The gray profiles have no selector, so a number under these keys has no meaning and is
  // ignored.
  for (auto [key, field] : {std::pair{kGrayImagesKey, &grayImages_}, std::pair{kGrayTextKey, &grayTextAndGraphics_}}) {
    CFTypeRef value = CFDictionaryGetValue(dict, key);
    if (isString(value) && fitsProfileName(static_cast<CFStringRef>(value)))
      replace(field, static_cast<CFStringRef>(value));
  }
}

OSStatus FullColorOptions::lightness(SInt32* out) const { return give(lightness_, out); }
OSStatus FullColorOptions::contrast(SInt32* out) const { return give(contrast_, out); }
OSStatus FullColorOptions::saturation(SInt32* out) const { return give(saturation_, out); }
OSStatus FullColorOptions::trapping(SInt32* out) const { return give(trapping_, out); }
OSStatus FullColorOptions::blackOverprint(SInt32* out) const { return give(blackOverprint_, out); }
OSStatus FullColorOptions::imageObjectRendering(SInt32* out) const { return give(imageRendering_, out); }
OSStatus FullColorOptions::textObjectRendering(SInt32* out) const { return give(textRendering_, out); }
OSStatus FullColorOptions::graphicObjectRendering(SInt32* out) const { return give(graphicRendering_, out); }
OSStatus FullColorOptions::trc(CFStringRef* out) const { return give(trc_, out); }
OSStatus FullColorOptions::grayImagesProfile(CFStringRef* out) const { return give(grayImages_, out); }
OSStatus FullColorOptions::grayTextAndGraphicsProfile(CFStringRef* out) const {
  return give(grayTextAndGraphics_, out);
}

// The components come back as held, so a caller has to expect the unset value in any of them.
OSStatus FullColorOptions::colorCast(SInt32* cyanRed, SInt32* magentaGreen, SInt32* yellowBlue) const {
  if (!cyanRed && !magentaGreen && !yellowBlue) return paramErr;
  if (cyanRed) *cyanRed = cyanRed_;
  if (magentaGreen) *magentaGreen = magentaGreen_;
  if (yellowBlue) *yellowBlue = yellowBlue_;
  return noErr;
}

// Slow comes first here, while the dictionary form writes fast first. Both have the same type, so
// swapped arguments would compile without complaint.
OSStatus FullColorOptions::trappingAdjustment(SInt32* slow, SInt32* fast) const {
  if (!slow && !fast) return paramErr;
  if (slow) *slow = trappingSlow_;
  if (fast) *fast = trappingFast_;
  return noErr;
}

// The caller passes the family's named selector because a Profile does not know its own kind. A
// name held behind another selector is hidden: an RGB profile set to 5 with a name and then to 2
// reports 2 and NULL.
OSStatus FullColorOptions::getProfile(const Profile& p, SInt32 named, SInt32* selector, CFStringRef* name) {
  if (!selector || !name) return paramErr;
  *selector = p.selector;
  *name = p.selector == named ? p.name : NULL;
  return noErr;
}

OSStatus FullColorOptions::rgbImagesProfile(SInt32* s, CFStringRef* n) const {
  return getProfile(rgbImages_, kRGBNamedProfile, s, n);
}
OSStatus FullColorOptions::rgbTextAndGraphicsProfile(SInt32* s, CFStringRef* n) const {
  return getProfile(rgbTextAndGraphics_, kRGBNamedProfile, s, n);
}
OSStatus FullColorOptions::cmykImagesProfile(SInt32* s, CFStringRef* n) const {
  return getProfile(cmykImages_, kCMYKNamedProfile, s, n);
}
OSStatus FullColorOptions::cmykTextAndGraphicsProfile(SInt32* s, CFStringRef* n) const {
  return getProfile(cmykTextAndGraphics_, kCMYKNamedProfile, s, n);
}
OSStatus FullColorOptions::destinationProfile(SInt32* s, CFStringRef* n) const {
  return getProfile(destination_, kDestinationNamedProfile, s, n);
}

namespace {
// Stores v when it lies in the range (or is unset).
OSStatus setRanged(SInt32* field, SInt32 v) {
  if (!inRange(v, -100, 100)) return paramErr;
  *field = v;
  return noErr;
}
// Stores v, any value.
OSStatus setAny(SInt32* field, SInt32 v) {
  *field = v;
  return noErr;
}
}  // namespace

OSStatus FullColorOptions::setLightness(SInt32 v) { return setRanged(&lightness_, v); }
OSStatus FullColorOptions::setContrast(SInt32 v) { return setRanged(&contrast_, v); }
OSStatus FullColorOptions::setSaturation(SInt32 v) { return setRanged(&saturation_, v); }
OSStatus FullColorOptions::setColorCast(SInt32 c, SInt32 m, SInt32 y) {
  // All three are checked before the first store, so a bad yellow-blue value cannot leave a
  // half-changed cast.
  if (!inRange(c, -100, 100) || !inRange(m, -100, 100) || !inRange(y, -100, 100)) return paramErr;
  cyanRed_ = c;
  magentaGreen_ = m;
  yellowBlue_ = y;
  return noErr;
}
// Leaves the trapping value itself alone, so the directions set here reach the dictionary only
// once trapping is 1.
OSStatus FullColorOptions::setTrappingAdjustment(SInt32 slow, SInt32 fast) {
  if (!inRange(slow, 0, 20) || !inRange(fast, 0, 20)) return paramErr;
  trappingSlow_ = slow;
  trappingFast_ = fast;
  return noErr;
}
OSStatus FullColorOptions::setTrapping(SInt32 v) { return setAny(&trapping_, v); }
OSStatus FullColorOptions::setBlackOverprint(SInt32 v) { return setAny(&blackOverprint_, v); }
OSStatus FullColorOptions::setImageObjectRendering(SInt32 v) { return setAny(&imageRendering_, v); }
OSStatus FullColorOptions::setTextObjectRendering(SInt32 v) { return setAny(&textRendering_, v); }
OSStatus FullColorOptions::setGraphicObjectRendering(SInt32 v) { return setAny(&graphicRendering_, v); }
// NULL clears the name. There is no length check, so this setter always returns noErr.
OSStatus FullColorOptions::setTRC(CFStringRef name) {
  replace(&trc_, name);
  return noErr;
}
OSStatus FullColorOptions::setGrayImagesProfile(CFStringRef name) {
  // NULL has to be let through before fitsProfileName, which would reject it; here it clears the
  // profile.
  if (name && !fitsProfileName(name)) return paramErr;
  replace(&grayImages_, name);
  return noErr;
}
OSStatus FullColorOptions::setGrayTextAndGraphicsProfile(CFStringRef name) {
  if (name && !fitsProfileName(name)) return paramErr;
  replace(&grayTextAndGraphics_, name);
  return noErr;
}

// The name is checked before anything is stored, so a refused call changes nothing. For RGB,
// selector 5 with a NULL name gives paramErr, while selector 2 is stored and the name argument is
// ignored.
OSStatus FullColorOptions::setProfile(Profile* p, SInt32 named, SInt32 selector, CFStringRef name) {
  if (selector == named) {
    if (!fitsProfileName(name)) return paramErr;
    replace(&p->name, name);
  }
  p->selector = selector;
  return noErr;
}

OSStatus FullColorOptions::setRGBImagesProfile(SInt32 s, CFStringRef n) {
  return setProfile(&rgbImages_, kRGBNamedProfile, s, n);
}
OSStatus FullColorOptions::setRGBTextAndGraphicsProfile(SInt32 s, CFStringRef n) {
  return setProfile(&rgbTextAndGraphics_, kRGBNamedProfile, s, n);
}
OSStatus FullColorOptions::setCMYKImagesProfile(SInt32 s, CFStringRef n) {
  return setProfile(&cmykImages_, kCMYKNamedProfile, s, n);
}
OSStatus FullColorOptions::setCMYKTextAndGraphicsProfile(SInt32 s, CFStringRef n) {
  return setProfile(&cmykTextAndGraphics_, kCMYKNamedProfile, s, n);
}
OSStatus FullColorOptions::setDestinationProfile(SInt32 s, CFStringRef n) {
  return setProfile(&destination_, kDestinationNamedProfile, s, n);
}
