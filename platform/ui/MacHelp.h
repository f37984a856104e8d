// Help tags on controls: the text a tag would show when the pointer rests
// on the control. There is no pointer: the tag is kept with the control
// (as a copy of its text) and read back by tests and the robot.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
#include <optional>
#include <string>
extern "C" {
#endif

enum { kMacHelpVersion = 3 };

typedef UInt32 HMContentType;
enum {
  kHMNoContent = 'none',
  kHMCFStringContent = 'cfst',
  kHMCFStringLocalizedContent = 'cfsl',
  kHMPascalStrContent = 'pstr'
};

typedef SInt16 HMTagDisplaySide;
enum {
  kHMDefaultSide = 0,
  kHMOutsideTopScriptAligned = 1,
  kHMOutsideLeftCenterAligned = 2,
  kHMOutsideBottomScriptAligned = 3,
  kHMOutsideRightCenterAligned = 4
};

enum { kHMMinimumContentIndex = 0, kHMMaximumContentIndex = 1 };

typedef struct HMHelpContent {
  HMContentType contentType;
  union {
    CFStringRef tagCFString;  // kHMCFStringContent
    Str255 tagString;         // kHMPascalStrContent
  } u;
} HMHelpContent;

typedef struct HMHelpContentRec {
  SInt32 version;  // kMacHelpVersion
  Rect absHotRect;
  HMTagDisplaySide tagSide;
  HMHelpContent content[2];  // the minimum (shown) and maximum (expanded) tags
} HMHelpContentRec;

typedef HMHelpContentRec* HMHelpContentPtr;

// Content providers (the list view's help-content procedure) are asked to
// supply a tag, then to dispose of what they supplied.
typedef SInt16 HMContentRequest;
enum { kHMSupplyContent = 0, kHMDisposeContent = 1 };
typedef SInt16 HMContentProvidedType;
enum { kHMContentProvided = 0, kHMContentNotProvided = 1, kHMContentNotProvidedDontPropagate = 2 };

// Sets (inContent NULL: removes) the control's help tag. The texts are
// copied. paramErr for a control that does not exist, another version or
// a content type that is not one of the above (kHMCFStringLocalizedContent
// is taken as its text, there being no table to look it up in).
OSStatus HMSetControlHelpContent(ControlRef inControl, const HMHelpContentRec* inContent);

#ifdef __cplusplus
}

namespace ui::help {
// The text of the control's help tag (content index 0 or 1); nullopt when
// the control has none there.
std::optional<std::string> controlHelpTag(ControlRef control, int index = kHMMinimumContentIndex);
}  // namespace ui::help
#endif
