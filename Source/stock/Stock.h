// Stock: one paper stock (the job's stock, a cover's, an insert's or an
// exception page's, the pads' back cover, or a named paper of the stock
// library) and its dictionary form, the Stock dictionary, which travels in
// the print-settings ticket and the stock-library file.
//
// Every numeric field may be unset (kSettingMapUnsetValue, 0x80000000): the
// printer's default for the job's stock, the job's setting for a page's.
// The five string fields always hold a CFString the stock retains; the empty
// string stands for no value. Copies share the strings (they are retained,
// not copied). String setters take a non-NULL string, release the old one
// and retain the new one; given the string already held they do nothing.
//
// The Stock dictionary (CFString keys; numbers are CFIndex CFNumbers):
//   "Size"             size, when set
//   "Width", "Length"  width and length, when "Size" is written and is 75
//                      (also when they are unset)
//   "Type"             type, always (0x80000000 when unset)
//   "CustomType"       customType, when not empty
//   "Modulus"          modulus, when set
//   "Color"            color, when set
//   "CustomColor"      customColor, when not empty
//   "Weight"           weight, when set
//   "Punched"          punched, when set
//   "Description"      description, when not empty
//   "SidesCoated"      sidesCoated, when set
//   "kCoatingType"     coatingType, whenever "SidesCoated" is written
//   "Finish"           finish, when set
//   "kGrain"           grain, when set
//   "CustomName"       customName, when not empty
//   "CustomNameOnly"   kCFBooleanTrue, when customNameOnly is true
//   "CustomComment"    comment, when not empty
//   "Source"           source, when set
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "services/SettingMap.h"

class Stock {
 public:
  // Every numeric field unset but coatingType 1 (gloss); every string empty;
  // customNameOnly false.
  Stock();
  // Copies every field as it stands; the strings are shared.
  Stock(Stock const& other);
  // The default stock, then fromTicket(dict); NULL gives the default stock.
  explicit Stock(__CFDictionary const* dict);
  virtual ~Stock();

  // Assigns field by field through the setters, in the order size, width,
  // length, color, customColor, type, customType, modulus, weight, punched,
  // description, sidesCoated, coatingType, finish, grain, customName,
  // customNameOnly, comment, source; so a type of 2 makes the colour clear
  // and a size other than 75 clears the width and length. Assigning a stock
  // to itself changes nothing.
  Stock& operator=(Stock const& other);

  // Equal numbers and flag, strings equal without regard to case, then an
  // equal source. A NULL string on either side makes the stocks unequal.
  bool operator==(Stock const& other) const;

  SInt32 size() const { return size_; }
  SInt32 width() const { return width_; }
  SInt32 length() const { return length_; }
  SInt32 type() const { return type_; }
  CFStringRef customType() const { return customType_; }
  SInt32 color() const { return color_; }
  CFStringRef customColor() const { return customColor_; }
  SInt32 modulus() const { return modulus_; }
  SInt32 punched() const { return punched_; }
  SInt32 weight() const { return weight_; }
  CFStringRef description() const { return description_; }
  SInt32 sidesCoated() const { return sidesCoated_; }
  SInt32 coatingType() const { return coatingType_; }
  SInt32 finish() const { return finish_; }
  SInt32 grain() const { return grain_; }
  CFStringRef customName() const { return customName_; }
  UInt8 customNameOnly() const { return customNameOnly_; }
  CFStringRef comment() const { return comment_; }
  SInt32 source() const { return source_; }

  // A size other than 75 (custom) makes width and length unset.
  void setSize(SInt32 value);
  // A set width or length makes the size 75 (custom).
  void setWidth(SInt32 value);
  void setLength(SInt32 value);
  // Type 2 (transparency) makes the colour 6 (clear).
  void setType(SInt32 value);
  void setColor(SInt32 value) { color_ = value; }
  void setModulus(SInt32 value) { modulus_ = value; }
  void setPunched(SInt32 value) { punched_ = value; }
  void setWeight(SInt32 value) { weight_ = value; }
  void setSidesCoated(SInt32 value) { sidesCoated_ = value; }
  void setCoatingType(SInt32 value) { coatingType_ = value; }
  void setFinish(SInt32 value) { finish_ = value; }
  void setGrain(SInt32 value) { grain_ = value; }
  void setSource(SInt32 value) { source_ = value; }
  void setCustomType(CFStringRef value) { replaceString(&customType_, value); }
  void setCustomColor(CFStringRef value) { replaceString(&customColor_, value); }
  void setDescription(CFStringRef value) { replaceString(&description_, value); }
  void setCustomName(CFStringRef value) { replaceString(&customName_, value); }
  void setComment(CFStringRef value) { replaceString(&comment_, value); }
  void setCustomNameOnly(UInt8 value) { customNameOnly_ = value; }

  // A new Stock dictionary the caller releases; NULL when it cannot be made.
  CFMutableDictionaryRef asTicket() const;

  // Applies a Stock dictionary: each key present replaces its field directly,
  // without the setters' side effects; absent keys leave their fields alone.
  // A number is taken only when it converts exactly to a CFIndex, a string
  // field only from a CFString, "CustomNameOnly" only from a CFBoolean;
  // anything else is skipped like an absent key. "Width" and "Length" are
  // read only when "Size" was read as 75, "kCoatingType" only when
  // "SidesCoated" was read, and "Modulus" only when the type (as read) is
  // one that carries a modulus (StockTypeHasModulus). NULL does nothing.
  void fromTicket(__CFDictionary const* dict);

 private:
  // The string-setter rule; a NULL value is refused (the field keeps its
  // string, so no field is ever NULL).
  static void replaceString(CFStringRef* field, CFStringRef value);

  SInt32 size_;
  SInt32 width_;
  SInt32 length_;
  SInt32 type_;
  CFStringRef customType_;
  SInt32 color_;
  CFStringRef customColor_;
  SInt32 modulus_;
  SInt32 punched_;
  SInt32 weight_;
  CFStringRef description_;
  SInt32 sidesCoated_;
  SInt32 coatingType_;
  SInt32 finish_;
  SInt32 grain_;
  CFStringRef customName_;
  UInt8 customNameOnly_;
  CFStringRef comment_;
  SInt32 source_;
};

// True for the stock types whose modulus counts the positions of a set:
// precut tabs (4), ordered stock (6), their embossed forms (52, 54) and the
// printer's tab stocks (24, 33).
bool StockTypeHasModulus(SInt32 type);

// Resets a stock: size, color, type, weight, modulus and sidesCoated unset;
// customType, customColor, description and customName empty; customNameOnly
// false; punched 1 (not punched) for the job's stock (JobContext 0), unset
// for any other context. width and length become unset with the size;
// coatingType, finish, grain, comment and source are kept. NULL does nothing.
void DefaultStock(Stock* stock, JobContext context);
