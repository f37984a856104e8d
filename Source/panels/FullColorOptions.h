// The full-colour record: a job's colour-management settings (lightness,
// contrast, saturation, colour cast, trapping, black overprint, tone
// reproduction curve, source profiles of RGB, CMYK and gray images and of
// text and graphics, the destination profile, the rendering intents) and
// its dictionary form "com.orvel.print.FullColorOptions" (inside an
// exception page's dictionary "FullColorOptionsPage"). A job-ticket import
// stores the form and the export reads it; no panel edits it.
//
// The dictionary (CFIndex numbers), keys in the order written, each only
// when its value is set (strings: present):
//   "FCLightness", "FCContrast", "FCSaturation"
//   "FCColorCast"                {"FCCyanRed", "FCMagentaGreen", "FCYellowBlue"}, only when all three are set
//   "FCTrapping"
//   "FCTrappingFastDirection", "FCTrappingSlowDirection"   only while trapping is 1
//   "FCBlackOverprint"
//   "FCTRC"                      a string
//   "RGBImagesProfile", "RGBTextAndGraphicsProfile"    the name for selector 5, else the number
//   "CMYKImagesProfile", "CMYKTextAndGraphicsProfile"  the name for selector 3, else the number
//   "GrayImagesProfile", "GrayTextAndGraphicsProfile"  strings
//   "DestinationProfile"         the name for selector 2, else the number
//   "ImageRendering", "TextRendering", "GraphicRendering"
//
// Numbers are signed 32-bit, 0x80000000 the printer's default. Strings are
// retained, not copied. No process-wide state.
#pragma once

#include "platform/cf.h"

#define kFullColorOptionsKey CFSTR("com.orvel.print.FullColorOptions")
#define kFullColorOptionsPageKey CFSTR("FullColorOptionsPage")

class FullColorOptions {
 public:
  // The named values of the profile selectors.
  enum { kRGBNamedProfile = 5, kCMYKNamedProfile = 3, kDestinationNamedProfile = 2 };
  // Profile names are at most this many characters.
  enum { kMaxProfileNameLength = 255 };

  FullColorOptions();
  FullColorOptions(const FullColorOptions& other);
  // The defaults, then fromTicket(dict).
  explicit FullColorOptions(CFDictionaryRef dict);
  // Copies every field; assigning an object to itself keeps its values.
  FullColorOptions& operator=(const FullColorOptions& other);
  ~FullColorOptions();

  // The dictionary form (the caller releases it); NULL when it cannot be
  // made.
  CFMutableDictionaryRef asTicket() const;
  // Takes every key present (see the header's table); NULL does nothing.
  void fromTicket(CFDictionaryRef dict);

  // Getters: paramErr (-50) for a NULL out-pointer, else 0. Strings are
  // borrowed and may be NULL.
  OSStatus lightness(SInt32* out) const;
  OSStatus contrast(SInt32* out) const;
  OSStatus saturation(SInt32* out) const;
  OSStatus trapping(SInt32* out) const;
  OSStatus blackOverprint(SInt32* out) const;
  OSStatus imageObjectRendering(SInt32* out) const;
  OSStatus textObjectRendering(SInt32* out) const;
  OSStatus graphicObjectRendering(SInt32* out) const;
  OSStatus trc(CFStringRef* out) const;
  OSStatus grayImagesProfile(CFStringRef* out) const;
  OSStatus grayTextAndGraphicsProfile(CFStringRef* out) const;
  // Fills the non-NULL ones; paramErr only when all three are NULL.
  OSStatus colorCast(SInt32* cyanRed, SInt32* magentaGreen, SInt32* yellowBlue) const;
  // paramErr only when both are NULL.
  OSStatus trappingAdjustment(SInt32* slow, SInt32* fast) const;
  // Both outputs required; the name is given (else NULL) only when the
  // selector is the named value.
  OSStatus rgbImagesProfile(SInt32* selector, CFStringRef* name) const;
  OSStatus rgbTextAndGraphicsProfile(SInt32* selector, CFStringRef* name) const;
  OSStatus cmykImagesProfile(SInt32* selector, CFStringRef* name) const;
  OSStatus cmykTextAndGraphicsProfile(SInt32* selector, CFStringRef* name) const;
  OSStatus destinationProfile(SInt32* selector, CFStringRef* name) const;

  // Setters: 0, or paramErr and nothing changed.
  OSStatus setLightness(SInt32 value);   // -100 to 100 or unset
  OSStatus setContrast(SInt32 value);    // -100 to 100 or unset
  OSStatus setSaturation(SInt32 value);  // -100 to 100 or unset
  OSStatus setColorCast(SInt32 cyanRed, SInt32 magentaGreen, SInt32 yellowBlue);  // each -100 to 100 or unset
  OSStatus setTrappingAdjustment(SInt32 slow, SInt32 fast);                       // each 0 to 20 or unset
  OSStatus setTrapping(SInt32 value);
  OSStatus setBlackOverprint(SInt32 value);
  OSStatus setImageObjectRendering(SInt32 value);
  OSStatus setTextObjectRendering(SInt32 value);
  OSStatus setGraphicObjectRendering(SInt32 value);
  OSStatus setTRC(CFStringRef name);                          // any, or NULL
  OSStatus setGrayImagesProfile(CFStringRef name);            // NULL or at most 255 characters
  OSStatus setGrayTextAndGraphicsProfile(CFStringRef name);   // NULL or at most 255 characters
  // A named selector needs a name of at most 255 characters and stores it;
  // another selector leaves the held name as it is.
  OSStatus setRGBImagesProfile(SInt32 selector, CFStringRef name);
  OSStatus setRGBTextAndGraphicsProfile(SInt32 selector, CFStringRef name);
  OSStatus setCMYKImagesProfile(SInt32 selector, CFStringRef name);
  OSStatus setCMYKTextAndGraphicsProfile(SInt32 selector, CFStringRef name);
  OSStatus setDestinationProfile(SInt32 selector, CFStringRef name);

 private:
  // A selector with the name it stands for when it has the named value.
  struct Profile {
    SInt32 selector;
    CFStringRef name;  // owned
  };
  void setDefaults();
  void copyFrom(const FullColorOptions& other);
  void releaseStrings();
  static OSStatus getProfile(const Profile& p, SInt32 named, SInt32* selector, CFStringRef* name);
  static OSStatus setProfile(Profile* p, SInt32 named, SInt32 selector, CFStringRef name);

  SInt32 lightness_, contrast_, saturation_;
  SInt32 cyanRed_, magentaGreen_, yellowBlue_;
  SInt32 trapping_, trappingFast_, trappingSlow_;
  SInt32 blackOverprint_;
  CFStringRef trc_;
  Profile rgbImages_, rgbTextAndGraphics_, cmykImages_, cmykTextAndGraphics_;
  CFStringRef grayImages_, grayTextAndGraphics_;
  Profile destination_;
  SInt32 imageRendering_, textRendering_, graphicRendering_;
};
