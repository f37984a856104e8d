// Combo boxes: an edit field with a list of texts to choose from. The edit
// part (kHIComboBoxEditTextPart) takes typing as edit fields do; choosing a
// list item puts its text into the edit part and sends
// kEventComboBoxListItemSelected to the combo box.
#pragma once
#pragma GCC system_header

#include "platform/ui/Controls.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kControlKindHIComboBox = 'cbbx'
};

enum {
  kHIComboBoxEditTextPart = 5,
  kHIComboBoxDisclosurePart = 28
};

enum {
  kHIComboBoxNoAttributes = 0,
  kHIComboBoxAutoCompletionAttribute = 1 << 0,
  kHIComboBoxAutoDisclosureAttribute = 1 << 1,
  kHIComboBoxAutoSortAttribute = 1 << 2,
  kHIComboBoxAutoSizeListAttribute = 1 << 3,
  kHIComboBoxStandardAttributes =
      kHIComboBoxAutoCompletionAttribute | kHIComboBoxAutoDisclosureAttribute | kHIComboBoxAutoSizeListAttribute
};

// Data tags. The list: get answers a new CFArray of the item texts (the
// caller releases it); set replaces the items with the array's strings.
// The edit text is kControlEditTextCFStringTag ('cfst') of the edit part.
enum {
  kHIComboBoxListTag = 'cbls',               // CFArrayRef
  kHIComboBoxListPixelWidthTag = 'cblw',     // UInt32
  kHIComboBoxListPixelHeightTag = 'cblh',    // UInt32
  kHIComboBoxNumVisibleItemsTag = 'cbni'     // UInt32
};

// The event a choice in the list sends; the parameter is the 0-based index.
enum {
  kEventClassHIComboBox = 'hicb',
  kEventComboBoxListItemSelected = 1,
  kEventParamComboBoxListSelectedItemIndex = 'cbli'  // typeCFIndex
};

// A windowless combo box; embed it into a window's view. list: CFStrings
// (other values are refused with paramErr).
OSStatus HIComboBoxCreate(const HIRect* boundsRect, CFStringRef text, const ControlFontStyleRec* style, CFArrayRef list,
                          OptionBits inAttributes, HIViewRef* outComboBox);
ItemCount HIComboBoxGetItemCount(HIViewRef inComboBox);
// Indexes are 0-based; insertion accepts 0...count.
OSStatus HIComboBoxInsertTextItemAtIndex(HIViewRef inComboBox, CFIndex inIndex, CFStringRef inText);
OSStatus HIComboBoxAppendTextItem(HIViewRef inComboBox, CFStringRef inText, CFIndex* outIndex);
OSStatus HIComboBoxCopyTextItemAtIndex(HIViewRef inComboBox, CFIndex inIndex, CFStringRef* outString);
OSStatus HIComboBoxRemoveItemAtIndex(HIViewRef inComboBox, CFIndex inIndex);
OSStatus HIComboBoxChangeAttributes(HIViewRef inComboBox, OptionBits inAttributesToSet, OptionBits inAttributesToClear);
OSStatus HIComboBoxGetAttributes(HIViewRef inComboBox, OptionBits* outAttributes);

#ifdef __cplusplus
}
#endif
