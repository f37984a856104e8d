// The named-paper library: named papers (a Stock with a status, a UUID and a
// name), lists of them keyed by UUID, the recently used list, and the
// preference file "com.orvel.print.stocklibrary" of the user's Preferences
// folder that keeps the user's list ("My Paper List") with the named-paper
// dialog's settings.
//
// The file's top-level dictionary:
//   "com.orvel.print.StockLibrary.StockList"     UUID -> entry dictionary
//   "com.orvel.print.StockLibrary.StockMenuList" UUIDs, most recent first, <= 25
//   "com.orvel.print.StockLibrary.Preferences"   15 CFBooleans (column and
//                                                dialog choices, below)
//   "com.orvel.print.StockLibrary.SelectedRow"   UUID last put into a job
//   "com.orvel.print.StockLibrary.ColumnWidths"  "NaMe", "SiZe", ... -> SInt16
// An entry dictionary:
//   "EntryStatus"                           CFIndex status, always
//   "Stock"                                 the Stock dictionary, always
//   "com.orvel.print.StockLibrary.UUID"     the UUID, when not empty
//   "com.orvel.print.StockLibrary.NameKey"  the name, when not empty
//
// Without a user Preferences folder the readers of StockList, StockMenuList,
// Preferences and ColumnWidths take the key from the site defaults
// "OrvelFeatures.plist" of the maker's machine-wide folder (never written);
// SelectedRow has no site default. A missing user file reads as empty.
//
// Two print dialogs (two processes) may hold the file at once. Every write
// therefore takes an advisory lock on "com.orvel.print.stocklibrary.lock"
// beside the file, re-reads the file, applies only the writer's own changes
// (the entries it added, updated or removed; the key it sets) and writes the
// result before the lock is released, so neither writer's work is lost. A
// file that does not parse and could not be kept aside is never replaced.
//
// Process-wide state (main thread only), owned by StockLibrary.cpp:
//   _stockLibraryList        the user's list; made by the Paper/Output
//                            panel's Initialize, deleted (and so written) by
//                            its Terminate
//   _stockLibraryOrderList   the recently used list, made and deleted with it
//   gPrinterStockLibraryList the printer's paper list, in memory only; NULL
//                            until a finished fetch or the named-paper dialog
//                            makes it
//   currentStockLibraryList  the list the named-paper dialog shows and the
//                            duplicate-name check reads (not owned)
#pragma once

#include "platform/cf.h"
#include "stock/Stock.h"

// Status codes of a named paper.
constexpr SInt32 kStockLibraryStatusNormal = 0;
constexpr SInt32 kStockLibraryStatusInUse = 1;                  // used by the current job
constexpr SInt32 kStockLibraryStatusUnsupportedValues = 2;      // the editor cannot show a value
constexpr SInt32 kStockLibraryStatusUnsupportedAttributes = 3;  // only ever read from the file

// The file and its keys.
#define kStockLibraryFileName CFSTR("com.orvel.print.stocklibrary")
#define kStockLibrarySiteDefaultsFileName CFSTR("OrvelFeatures.plist")
#define kStockLibraryStockListKey CFSTR("com.orvel.print.StockLibrary.StockList")
#define kStockLibraryStockMenuListKey CFSTR("com.orvel.print.StockLibrary.StockMenuList")
#define kStockLibraryPreferencesKey CFSTR("com.orvel.print.StockLibrary.Preferences")
#define kStockLibrarySelectedRowKey CFSTR("com.orvel.print.StockLibrary.SelectedRow")
#define kStockLibraryColumnWidthsKey CFSTR("com.orvel.print.StockLibrary.ColumnWidths")
// The entry dictionary's keys.
#define kStockLibraryEntryStatusKey CFSTR("EntryStatus")
#define kStockLibraryEntryStockKey CFSTR("Stock")
#define kStockLibraryEntryUUIDKey CFSTR("com.orvel.print.StockLibrary.UUID")
#define kStockLibraryEntryNameKey CFSTR("com.orvel.print.StockLibrary.NameKey")

// The most entries the recently used list keeps.
constexpr CFIndex kStockLibraryOrderListMax = 25;

// The Preferences array, by index.
enum StockLibraryPreference : CFIndex {
  kStockLibraryShowSize = 0,
  kStockLibraryShowColor = 1,
  kStockLibraryShowType = 2,
  kStockLibraryShowPunched = 3,
  kStockLibraryShowWeight = 4,
  kStockLibraryShowSidesCoated = 5,
  kStockLibraryShowCoatingType = 6,
  kStockLibraryShowUncoatedFinish = 7,
  kStockLibraryShowGrain = 8,
  kStockLibraryShowDescription = 9,
  kStockLibraryShowComment = 10,
  kStockLibraryDefaultsToMyPaperList = 11,   // false: the Printer Paper List
  kStockLibraryAllowDuplicateNames = 12,     // false: names are kept unique
  kStockLibraryShowUnsupportedValues = 13,
  kStockLibraryShowUnsupportedAttributes = 14,
  kStockLibraryPreferenceCount = 15
};

// One named paper. Transient: lists keep their entries as dictionaries and
// build one of these only for the length of an operation.
class StockLibrary {
 public:
  // Status 0, the default stock, UUID and name "".
  StockLibrary();
  // From an entry dictionary: the stock from "Stock" (the default stock when
  // absent), the status from "EntryStatus", the UUID and name from their
  // keys when they hold strings (else ""); then validateStockEntry. NULL
  // gives the default entry, validated.
  explicit StockLibrary(__CFDictionary const* entry);
  // Copy status, stock, UUID and name; the reference count becomes 0.
  StockLibrary(StockLibrary const& other);
  StockLibrary& operator=(StockLibrary const& other);
  virtual ~StockLibrary();

  SInt32 status() const { return status_; }
  void setStatus(SInt32 status) { status_ = status; }
  Stock& stock() { return stock_; }
  Stock const& stock() const { return stock_; }
  // Assigned through Stock::operator=, so the stock's setter rules apply.
  void setStock(Stock stock);
  // Always 0; neither stored nor read.
  SInt32 referenceCount() const { return referenceCount_; }
  void setReferenceCount(SInt32 count) { referenceCount_ = count; }
  // Borrowed; never NULL.
  CFStringRef uuid() const { return uuid_; }
  CFStringRef name() const { return name_; }
  // Retain the new string and release the old one; nothing for the string
  // already held or for NULL.
  void setUUID(CFStringRef uuid);
  void setName(CFStringRef name);

  // A new entry dictionary the caller releases; NULL when it cannot be made.
  virtual CFMutableDictionaryRef asTicket() const;

  // Status 2 when the stock fails the checks of validateAndFixStockEntry;
  // otherwise the status stays as it is (it is never lowered).
  void validateStockEntry();

 private:
  SInt32 status_;
  Stock stock_;
  SInt32 referenceCount_;
  CFStringRef uuid_;
  CFStringRef name_;
};

// Whether the named-paper editor can show every checked field of stock:
// colour, type, punched, sides coated, finish and grain must have a row in
// their menu tables; the weight must be unset or a real weight of 60 to 200
// gsm (the weight menu's "Custom..." command value 1 is not a weight).
Boolean StockPassesLibraryChecks(Stock const& stock);

// Repairs stock for the editor: each failing field of the checks above, in
// the order colour, type, punched, weight, sides coated, finish, grain,
// becomes unset; when any was, the custom name becomes "" and the name-only
// flag false. A stock that passes is left untouched.
void validateAndFixStockEntry(Stock& stock);

// A list of named papers: UUID string -> entry dictionary. The user's list
// keeps every change in the preference file at once; the printer's list
// lives in memory only.
class StockLibraryList {
 public:
  // The user's list, read from the file.
  StockLibraryList();
  // An empty list; nothing is read. The printer's list is made with true.
  explicit StockLibraryList(Boolean inMemoryOnly);
  // Writes what is not yet on disk unless in memory only; with nothing
  // pending the file is left alone.
  ~StockLibraryList();
  StockLibraryList(StockLibraryList const&) = delete;
  StockLibraryList& operator=(StockLibraryList const&) = delete;

  // The entries, borrowed.
  CFDictionaryRef stockList() const { return stockList_; }
  Boolean inMemoryOnly() const { return inMemoryOnly_; }

  // Replaces the entries with the file's list (or the site defaults without
  // a Preferences folder; an empty list when neither has one) and forgets
  // changes not yet written.
  void read();
  // Under the file's lock: re-reads the file, applies to the file's list the
  // changes of this list not yet written (entries stored or removed, each
  // as a whole; status changes as the status alone, set on the entry as the
  // file holds it, so a marking never puts back another dialog's older copy
  // of a paper, nor a paper it removed) and writes the file (not at all
  // when nothing in it changes). The list itself keeps its own view;
  // what other processes changed shows at the next read. False when the
  // file could not be written (the changes stay pending, and a later write
  // tries again); true with nothing to write and for an in-memory list.
  Boolean write();

  // Stores entry under a new UUID (given to entry too) and answers it
  // (borrowed from the list); NULL when the entry cannot be stored.
  CFStringRef add(StockLibrary* entry);
  // Stores entry's dictionary under uuid, replacing what was there.
  void update(CFStringRef uuid, StockLibrary* entry);
  // Removes the entry uuid (the file is written also when it was absent).
  void remove(CFStringRef uuid);
  // The UUID (borrowed) of an entry whose stock equals stock, or NULL.
  CFStringRef findMatch(Stock& stock) const;
  // Whether an entry's stock has the custom name name, without regard to
  // case; false for NULL.
  Boolean isDuplicate(CFStringRef name) const;
  // Gives the first entry whose stock has entry's stock's custom name
  // (without regard to case) a copy of that stock; writes also when none has.
  void replace(StockLibrary* entry);
  // Stored status 1 / 0 for the entry uuid; nothing for an absent one.
  void setInUse(CFStringRef uuid);
  void setNotInUse(CFStringRef uuid);
  // Every entry's stored status back to 0, unless it is unsupported (reads
  // as status 2, or is stored as 3).
  void clearStatus();

 private:
  // Stores entry's dictionary under uuid and notes it for the next write;
  // false when the dictionary cannot be made.
  Boolean storeEntry(CFStringRef uuid, StockLibrary const& entry);
  // Stores entry, whose status alone changed, under uuid and notes only its
  // status for the next write (the whole entry when this list's own change
  // of it is still pending); false when the dictionary cannot be made.
  Boolean storeStatus(CFStringRef uuid, StockLibrary const& entry);
  // Sets the stored status of the entry uuid of the file's list to status;
  // false when that changes nothing (no such entry, the status already, or
  // a clearing of an unsupported paper).
  static Boolean setFileEntryStatus(CFMutableDictionaryRef fileList, CFStringRef uuid, CFNumberRef status);
  void setStoredStatus(CFStringRef uuid, SInt32 status);
  void writeUnlessInMemory();

  CFMutableDictionaryRef stockList_;
  Boolean inMemoryOnly_;
  // The changes not yet in the file: UUID -> entry dictionary, or
  // kCFNull for a removal.
  CFMutableDictionaryRef pending_;
  // The status changes not yet in the file: UUID -> CFNumber.
  CFMutableDictionaryRef pendingStatus_;
};

// The recently used named papers: UUIDs, most recent first, at most 25.
class StockLibraryOrderList {
 public:
  StockLibraryOrderList();  // read
  // Writes when the list changed since it was read or last written.
  ~StockLibraryOrderList();
  StockLibraryOrderList(StockLibraryOrderList const&) = delete;
  StockLibraryOrderList& operator=(StockLibraryOrderList const&) = delete;

  // As the list's, with the key "com.orvel.print.StockLibrary.StockMenuList".
  // write sets the key to this list's array under the file's lock.
  void read();
  Boolean write();

  // Borrowed.
  CFArrayRef stockOrderList() const { return orderList_; }
  // Moves uuid to the front (once), drops the oldest beyond 25, writes;
  // nothing for NULL.
  void updateOrderList(CFStringRef uuid);
  // Removes every occurrence of uuid, writes.
  void remove(CFStringRef uuid);
  // Empties the list without writing.
  void clearOrderList();

 private:
  void removeAll(CFStringRef uuid);

  CFMutableArrayRef orderList_;
  // Changed since the last read or successful write.
  Boolean dirty_;
};

// The value of key in the library file (mutable containers, caller
// releases): from the user's file, or, when siteDefaults and there is no
// user Preferences folder, from "OrvelFeatures.plist". NULL when absent.
CFTypeRef CopyStockLibraryFileValue(CFStringRef key, Boolean siteDefaults);

// Sets key of the library file to value (removes it for NULL) under the
// file's lock, keeping the file's other keys; false when the file could not
// be written.
Boolean WriteStockLibraryFileValue(CFStringRef key, CFTypeRef value);

// The Preferences array as 15 flags; an entry the stored array lacks, or
// that is not a boolean, reads as true. With no array at all, every flag is
// true and the answer is false.
Boolean GetStockLibraryPreferences(Boolean flags[kStockLibraryPreferenceCount]);
// Writes the Preferences array, always 15 CFBooleans.
Boolean WriteStockLibraryPreferences(const Boolean flags[kStockLibraryPreferenceCount]);

// A new in-memory list (caller deletes) with one entry per Stock* of
// stocks, in order: a copy of the stock, named after its custom name, under
// a new UUID. NULL stocks gives an empty list.
StockLibraryList* CreatePrinterStockLibraryList(CFArrayRef stocks);

extern StockLibraryList* _stockLibraryList;
extern StockLibraryOrderList* _stockLibraryOrderList;
extern StockLibraryList* gPrinterStockLibraryList;
extern StockLibraryList* currentStockLibraryList;
