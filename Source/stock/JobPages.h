// The special pages of a job: the front and back cover, blank sheets
// inserted after given pages (inserts) and page ranges printed with their
// own stock, two-sided setting and image shift (exception pages); their
// dictionary forms, which travel in the print-settings ticket, and the
// owning lists with their ordering rules:
// - inserts stay ordered by page, a newer insert for a page after the older
//   ones; an insert moves up or down only among the inserts for its page;
// - exception ranges stay ordered and never overlap: a new range takes its
//   pages from the older ranges, which are trimmed, split or removed.
//
// An exception range whose end page lies before its start page, or that
// has no end page, stands for its start page alone (a dictionary from an
// older ticket or an import may hold one).
//
// Main thread only; no process-wide state.
#pragma once

#include "panels/ImageShift.h"
#include "platform/cf.h"
#include "stock/Stock.h"

class SpecialPage {
 public:
  SpecialPage();
  SpecialPage(const SpecialPage& other);
  // StartPage (when a whole number) and Stock (the default stock without).
  explicit SpecialPage(CFDictionaryRef dict);
  virtual ~SpecialPage();
  SpecialPage& operator=(const SpecialPage&) = delete;

  // The dictionary form (caller releases); NULL when it cannot be made.
  virtual CFMutableDictionaryRef asTicket() const;
  virtual SpecialPage* clone() const = 0;

  SInt32 startPage() const { return startPage_; }
  void setStartPage(long page) { startPage_ = static_cast<SInt32>(page); }
  Stock& stock() { return stock_; }
  const Stock& stock() const { return stock_; }

 private:
  SInt32 startPage_ = 0;  // inserts: the page after which; exceptions: the first page
  Stock stock_;
};

class Cover : public SpecialPage {
 public:
  Cover() = default;
  Cover(const Cover& other) = default;
  explicit Cover(CFDictionaryRef dict);

  CFMutableDictionaryRef asTicket() const override;
  Cover* clone() const override { return new Cover(*this); }

  SInt32 sidesImaged() const { return sidesImaged_; }
  void setSidesImaged(long sides) { sidesImaged_ = static_cast<SInt32>(sides); }
  // Equal sides imaged and equal stocks; the start page is not compared.
  bool operator==(const Cover& other) const;

 private:
  SInt32 sidesImaged_ = 1;  // CoverSidesImagedMap
};

class Insert : public SpecialPage {
 public:
  Insert() = default;
  Insert(const Insert& other) = default;
  explicit Insert(CFDictionaryRef dict);

  CFMutableDictionaryRef asTicket() const override;
  Insert* clone() const override { return new Insert(*this); }

  SInt32 quantity() const { return quantity_; }
  void setQuantity(long quantity) { quantity_ = static_cast<SInt32>(quantity); }

 private:
  SInt32 quantity_ = 1;  // sheets inserted
};

class ExceptionPage : public SpecialPage {
 public:
  ExceptionPage();
  ExceptionPage(const ExceptionPage& other) = default;
  explicit ExceptionPage(CFDictionaryRef dict);

  CFMutableDictionaryRef asTicket() const override;
  ExceptionPage* clone() const override { return new ExceptionPage(*this); }

  SInt32 endPage() const { return endPage_; }
  void setEndPage(long page) { endPage_ = static_cast<SInt32>(page); }
  SInt32 plex() const { return plex_; }
  void setPlex(long plex) { plex_ = static_cast<SInt32>(plex); }
  _IS_Options* imageShift() { return &imageShift_; }
  const _IS_Options* imageShift() const { return &imageShift_; }
  // Set only by a dictionary (a job-ticket import); carried unchanged.
  SInt32 halftoneScreen() const { return halftoneScreen_; }
  SInt32 lightenDarken() const { return lightenDarken_; }
  void setLightenDarken(long value) { lightenDarken_ = static_cast<SInt32>(value); }

 private:
  SInt32 endPage_ = 0;                       // last page, inclusive
  SInt32 plex_ = kSettingMapUnsetValue;      // PlexMap; unset = the job's
  _IS_Options imageShift_{};
  SInt32 halftoneScreen_ = kSettingMapUnsetValue;
  SInt32 lightenDarken_ = kSettingMapUnsetValue;
};

// An owning, ordered list of special pages: it deletes every page it holds.
class SpecialPageList {
 public:
  SpecialPageList();
  virtual ~SpecialPageList();
  SpecialPageList(const SpecialPageList&) = delete;
  SpecialPageList& operator=(const SpecialPageList&) = delete;

  // The page at index (borrowed), NULL outside 0..count-1.
  virtual SpecialPage* pageAtIndex(long index) const;
  // The index of that very object, -1 when it is not in the list.
  virtual long indexOfPage(const SpecialPage* page) const;
  // Adds clones of the pages of the array (the caller keeps its pages) by
  // the list's rule; 0.
  virtual OSStatus add(CFArrayRef pages) = 0;
  // A new list of the same class holding clones of the pages.
  virtual SpecialPageList* clone() const = 0;

  long count() const;
  // Takes the page out and deletes it; a page not in the list changes nothing.
  void remove(const SpecialPage* page);
  // Deletes every page.
  void clear();
  // Takes page out, adds the new pages by the list's rule and deletes page;
  // a page not in the list changes nothing. 0.
  OSStatus update(const SpecialPage& page, CFArrayRef newPages);
  // The array of the pages' dictionaries in list order (caller releases);
  // NULL for an empty list.
  CFMutableArrayRef asTicket() const;

 protected:
  // Gathers the pages into a new array (no callbacks; caller releases), as
  // the copies hand them to add.
  CFArrayRef copyPages() const;
  void insertAt(long index, SpecialPage* page);  // the list takes the page
  void removeAt(long index);                     // deletes the page
  void exchange(long a, long b);

 private:
  CFMutableArrayRef pages_;  // SpecialPage*, owned
};

class InsertList : public SpecialPageList {
 public:
  InsertList() = default;
  InsertList(const InsertList& other);

  Insert* pageAtIndex(long index) const override;
  // Each insert goes after the inserts for its page and before the first
  // insert for a later page.
  OSStatus add(CFArrayRef pages) override;
  InsertList* clone() const override { return new InsertList(*this); }

  // Whether the insert would change places with its neighbour before
  // (promote) or after (demote): only with an insert for the same page.
  bool canPromote(const Insert* insert) const;
  void promote(Insert* insert);
  bool canDemote(const Insert* insert) const;
  void demote(Insert* insert);

 private:
  long neighbourForMove(const Insert* insert, long step) const;
};

class ExceptionPageList : public SpecialPageList {
 public:
  ExceptionPageList() = default;
  ExceptionPageList(const ExceptionPageList& other);

  ExceptionPage* pageAtIndex(long index) const override;
  // Each range takes its pages from the ranges already in the list.
  OSStatus add(CFArrayRef pages) override;
  ExceptionPageList* clone() const override { return new ExceptionPageList(*this); }

 private:
  void addOne(const ExceptionPage& page);
};
