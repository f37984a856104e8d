// The printer's paper list over IPP: the Get-Printer-Attributes request, the
// conversion of each media collection into a Stock, and the hand-over of the
// fetched list to the main thread.
//
// Process-wide state owned here: the hand-over slot (theFetchedList, under
// theFetchedListMutex): the list of the last successful fetch that the main
// thread has not yet taken.
#include "stock/PrinterStockFetch.h"

#include <cups/cups.h>

#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "services/SettingMap.h"
#include "stock/PrinterPaperList.h"
#include "stock/StockMaps.h"

namespace {

constexpr SInt32 kUnset = kSettingMapUnsetValue;

std::mutex theFetchedListMutex;
CFMutableArrayRef theFetchedList = nullptr;

// ---- Keyword tables, in the order the printer's keywords are looked up ----

struct KeywordCode {
  const char* keyword;
  SInt32 code;
};

// media-color; any other keyword is a custom colour (10).
const KeywordCode kMediaColorMap[] = {
    {"white", 1},     {"blue", 2},    {"yellow", 3},   {"green", 4},    {"pink", 5},      {"no-color", 6},
    {"buff", 7},      {"goldenrod", 8}, {"red", 9},    {"ivory", 11},   {"gray", 12},     {"orange", 13},
    {"other", 14},    {"custom1", 15}, {"custom2", 16}, {"custom3", 17}, {"custom4", 18}, {"custom5", 19},
    {"custom6", 20},  {"custom7", 21}, {nullptr, 0}};
constexpr SInt32 kCustomColor = 10;

// media-type.
const KeywordCode kMediaTypeMap[] = {
    {"stationery", 1},    {"transparency", 2}, {"tab-stock", 24}, {"pre-cut-tabs", 4}, {"full-cut-tabs", 5},
    {"labels", 9},        {"envelope", 8},     {"other", 22},     {"bond", 13},        {"custom1", 15},
    {"custom2", 16},      {"custom3", 17},     {"custom4", 18},   {"custom5", 19},     {"custom6", 20},
    {"custom7", 21},      {nullptr, 0}};
// media-pre-printed.
const KeywordCode kMediaPrePrintedMap[] = {{"pre-printed", 3}, {"letter-head", 14}, {nullptr, 0}};
// media-recycled.
const KeywordCode kMediaRecycledMap[] = {{"standard", 10}, {nullptr, 0}};
constexpr SInt32 kCustomType = 7;
constexpr SInt32 kOrderedType = 6;
constexpr SInt32 kPrecutTabsType = 4;

// The coating of a coated side.
const KeywordCode kCoatingTypeMap[] = {
    {"glossy", 1}, {"high-gloss", 2}, {"semi-gloss", 3}, {"satin", 4}, {"matte", 5}, {nullptr, 0}};

// The keyword's UTF-8 bytes; empty when it has none.
std::string utf8(CFStringRef keyword) {
  CFIndex length = CFStringGetLength(keyword), used = 0;
  CFStringGetBytes(keyword, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used);
  std::string bytes(static_cast<std::size_t>(used), '\0');
  CFStringGetBytes(keyword, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                   reinterpret_cast<UInt8*>(bytes.data()), used, &used);
  return bytes;
}

// The code of keyword in table, or fallback. The table's keywords are
// ASCII, so comparing without regard to ASCII case is comparing without
// regard to case.
SInt32 lookUp(const KeywordCode* table, CFStringRef keyword, SInt32 fallback) {
  if (!keyword) return fallback;
  std::string bytes = utf8(keyword);
  for (const KeywordCode* row = table; row->keyword; ++row)
    if (strcasecmp(bytes.c_str(), row->keyword) == 0 && std::strlen(row->keyword) == bytes.size()) return row->code;
  return fallback;
}

// ---- Reading one media collection -------------------------------------------

// A text, keyword or name value as a new CFString (UTF-8); NULL otherwise.
CFStringRef copyText(ipp_attribute_t* attr) {
  switch (ippGetValueTag(attr)) {
    case IPP_TAG_TEXT:
    case IPP_TAG_NAME:
    case IPP_TAG_KEYWORD:
    case IPP_TAG_TEXTLANG:
    case IPP_TAG_NAMELANG:
    case IPP_TAG_URI:
    case IPP_TAG_MIMETYPE:
    case IPP_TAG_LANGUAGE:
    case IPP_TAG_CHARSET:
      break;
    default:
      return nullptr;
  }
  const char* text = ippGetString(attr, 0, nullptr);
  return text ? CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8) : nullptr;
}

bool getInteger(ipp_attribute_t* attr, SInt32* value) {
  ipp_tag_t tag = ippGetValueTag(attr);
  if (tag != IPP_TAG_INTEGER && tag != IPP_TAG_ENUM) return false;
  *value = ippGetInteger(attr, 0);
  return true;
}

// One dimension of media-size: a single value, or a range (a size the
// printer takes in any dimension between two bounds).
enum class Dimension { Absent, Value, Range };

Dimension getDimension(ipp_t* size, const char* name, SInt32* value) {
  ipp_attribute_t* attr = ippFindAttribute(size, name, IPP_TAG_ZERO);
  if (!attr) return Dimension::Absent;
  if (getInteger(attr, value)) return Dimension::Value;
  if (ippGetValueTag(attr) == IPP_TAG_RANGE) return Dimension::Range;
  return Dimension::Absent;
}

// media-size: a size of the table, else a custom size with the printer's
// dimensions; a range-valued size stays custom without dimensions.
void applyMediaSize(ipp_attribute_t* attr, Stock& stock) {
  if (ippGetValueTag(attr) != IPP_TAG_BEGIN_COLLECTION) return;
  ipp_t* size = ippGetCollection(attr, 0);
  SInt32 x = 0, y = 0;
  Dimension dx = getDimension(size, "x-dimension", &x);
  Dimension dy = getDimension(size, "y-dimension", &y);
  if (dx == Dimension::Absent || dy == Dimension::Absent) return;
  if (dx == Dimension::Range || dy == Dimension::Range) {
    stock.setSize(kStockSizeCustom);
    return;
  }
  SInt32 code = StockSizeCodeForDimensions(x, y);
  if (code == kUnset || code == kStockSizeCustom) {
    stock.setWidth(x);
    stock.setLength(y);
  } else {
    stock.setSize(code);
  }
}

struct MediaCollection {
  CFStringRef key = nullptr, description = nullptr, color = nullptr, type = nullptr, prePrinted = nullptr,
              recycled = nullptr, frontCoating = nullptr, backCoating = nullptr, info = nullptr;
  SInt32 orderCount = kUnset, holeCount = kUnset, weight = kUnset;
  bool hasOrderCount = false, hasHoleCount = false, hasWeight = false;
  ipp_attribute_t* size = nullptr;

  MediaCollection() = default;
  MediaCollection(const MediaCollection&) = delete;
  MediaCollection& operator=(const MediaCollection&) = delete;
  ~MediaCollection() {
    for (CFStringRef s : {key, description, color, type, prePrinted, recycled, frontCoating, backCoating, info})
      if (s) CFRelease(s);
  }
};

// The members of one media collection, by exact name; a member met twice
// keeps its first value.
void readMembers(ipp_t* collection, MediaCollection& media) {
  struct TextMember {
    const char* name;
    CFStringRef MediaCollection::*field;
  };
  static const TextMember kTextMembers[] = {
      {"media-key", &MediaCollection::key},
      {"media-description", &MediaCollection::description},
      {"media-color", &MediaCollection::color},
      {"media-type", &MediaCollection::type},
      {"media-pre-printed", &MediaCollection::prePrinted},
      {"media-recycled", &MediaCollection::recycled},
      {"media-front-coating", &MediaCollection::frontCoating},
      {"media-back-coating", &MediaCollection::backCoating},
      {"media-info", &MediaCollection::info},
  };
  for (ipp_attribute_t* attr = ippFirstAttribute(collection); attr; attr = ippNextAttribute(collection)) {
    const char* name = ippGetName(attr);
    if (!name) continue;
    std::string member = name;
    bool done = false;
    for (const TextMember& m : kTextMembers) {
      if (member != m.name) continue;
      CFStringRef& field = media.*(m.field);
      if (!field) field = copyText(attr);
      done = true;
      break;
    }
    if (done) continue;
    if (member == "media-order-count" && !media.hasOrderCount) {
      media.hasOrderCount = getInteger(attr, &media.orderCount);
    } else if (member == "media-hole-count" && !media.hasHoleCount) {
      media.hasHoleCount = getInteger(attr, &media.holeCount);
    } else if (member == "media-weight-metric" && !media.hasWeight) {
      media.hasWeight = getInteger(attr, &media.weight);
    } else if (member == "media-size" && !media.size) {
      media.size = attr;
    }
  }
}

// A new Stock from one media collection.
Stock* stockFromMediaCollection(ipp_t* collection) {
  auto* stock = new (std::nothrow) Stock();
  if (!stock) return nullptr;
  MediaCollection media;
  readMembers(collection, media);

  if (media.key) stock->setCustomName(media.key);
  if (media.description) stock->setDescription(media.description);
  if (media.color) {
    SInt32 color = convertJOTICColorToIndex(media.color);
    stock->setColor(color);
    if (color == kCustomColor) stock->setCustomColor(media.color);
  }
  SInt32 orderCount = media.hasOrderCount ? media.orderCount : kUnset;
  if (media.type || media.prePrinted || media.recycled || media.hasOrderCount) {
    SInt32 type = convertJOTICTypeToIndex(media.type, media.prePrinted, media.recycled, orderCount);
    // Without a media-type keyword a custom type would have no name: the
    // type is then only what the other members say.
    if (media.type || type != kCustomType) {
      stock->setType(type);
      if (type == kCustomType) stock->setCustomType(media.type);
      if (type == kOrderedType || type == kPrecutTabsType) stock->setModulus(orderCount);
    }
  }
  if (media.hasHoleCount) stock->setPunched(convertJOTICHoleCountToPunched(media.holeCount));
  if (media.hasWeight && media.weight != 0) stock->setWeight(media.weight);
  if (media.size) applyMediaSize(media.size, *stock);
  SInt32 sidesCoated = kUnset, coatingType = kUnset;
  convertJOTICSidesCoatedAndCoatingType(media.frontCoating, media.backCoating, &sidesCoated, &coatingType);
  stock->setSidesCoated(sidesCoated);
  stock->setCoatingType(coatingType);
  if (media.info) stock->setComment(media.info);
  return stock;
}

// ---- The exchange ------------------------------------------------------------

bool cancelled(int* cancel) { return cancel && std::atomic_ref<int>(*cancel).load() != 0; }

// Holds the exchange's time limit and the caller's cancel flag whatever the
// printer sends (nothing, a byte now and then, a header without end): a
// watcher thread shuts the connection's socket down both ways when the
// deadline passes or the flag is raised, which ends at once any read or
// write libcups is blocked in, and the exchange fails. libcups itself is
// given no time limit, so it reads without polling first. The connection
// is closed only after the watcher has ended (stop), so the socket it shuts
// down is always the exchange's own.
class ExchangeWatch {
 public:
  ExchangeWatch(int fd, std::chrono::steady_clock::time_point deadline, int* cancel)
      : fd_(fd), deadline_(deadline), cancel_(cancel), thread_([this] { watch(); }) {}
  ~ExchangeWatch() { stop(); }
  ExchangeWatch(const ExchangeWatch&) = delete;
  ExchangeWatch& operator=(const ExchangeWatch&) = delete;

  // Ends the watcher; afterwards the socket is left alone.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  // Whether the watcher cut the exchange short.
  bool fired() const { return fired_.load(); }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      auto now = std::chrono::steady_clock::now();
      if (now >= deadline_ || cancelled(cancel_)) {
        fired_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        return;
      }
      // The cancel flag is a plain int of the caller's: it is looked at
      // every kPrinterStockCancelPollInterval.
      auto next = cancel_ ? std::min(deadline_, now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(kPrinterStockCancelPollInterval)))
                          : deadline_;
      wake_.wait_until(lock, next, [this] { return done_; });
    }
  }

  int fd_;
  std::chrono::steady_clock::time_point deadline_;
  int* cancel_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

void report(const char* what) { std::fprintf(stderr, "RetrievePrinterStockLibrary: %s\n", what); }

void report(const char* what, const char* detail) {
  std::fprintf(stderr, "RetrievePrinterStockLibrary: %s: %s\n", what, detail ? detail : "");
}

}  // namespace

// ---- Converters ----------------------------------------------------------------

SInt32 convertJOTICTypeToIndex(CFStringRef mediaType, CFStringRef prePrinted, CFStringRef recycled,
                               SInt32 orderCount) {
  SInt32 type = lookUp(kMediaTypeMap, mediaType, 0);
  if (type) return type;
  type = lookUp(kMediaPrePrintedMap, prePrinted, 0);
  if (type) return type;
  type = lookUp(kMediaRecycledMap, recycled, 0);
  if (type) return type;
  return orderCount == kUnset ? kCustomType : kOrderedType;
}

SInt32 convertJOTICColorToIndex(CFStringRef mediaColor) {
  if (!mediaColor) return kUnset;
  return lookUp(kMediaColorMap, mediaColor, kCustomColor);
}

SInt32 convertJOTICCoatingTypeToIndex(CFStringRef coating) { return lookUp(kCoatingTypeMap, coating, kUnset); }

void convertJOTICSidesCoatedAndCoatingType(CFStringRef frontCoating, CFStringRef backCoating, SInt32* sidesCoated,
                                          SInt32* coatingType) {
  enum class Side { Absent, Uncoated, Coated };
  auto side = [](CFStringRef coating) {
    if (!coating) return Side::Absent;
    return CFStringCompare(coating, CFSTR("none"), kCFCompareCaseInsensitive) == kCFCompareEqualTo ? Side::Uncoated
                                                                                                   : Side::Coated;
  };
  Side front = side(frontCoating), back = side(backCoating);
  SInt32 sides = kUnset, coating = kUnset;
  if (front == Side::Uncoated && back == Side::Uncoated) {
    sides = 1;
  } else if (front == Side::Coated && back == Side::Coated) {
    sides = 3;
    coating = convertJOTICCoatingTypeToIndex(frontCoating);
  } else if (front == Side::Coated) {
    sides = 2;
    coating = convertJOTICCoatingTypeToIndex(frontCoating);
  } else if (back == Side::Coated) {
    sides = 2;
    coating = convertJOTICCoatingTypeToIndex(backCoating);
  }
  if (sidesCoated) *sidesCoated = sides;
  if (coatingType) *coatingType = coating;
}

SInt32 convertJOTICHoleCountToPunched(SInt32 holeCount) {
  if (holeCount == 0) return 1;
  if (holeCount >= 2 && holeCount <= 4) return 2;
  return kUnset;
}

// ---- The request ------------------------------------------------------------------

void ReleasePrinterStockList(CFMutableArrayRef stocks) {
  if (!stocks) return;
  for (CFIndex i = 0, n = CFArrayGetCount(stocks); i < n; ++i)
    delete static_cast<const Stock*>(CFArrayGetValueAtIndex(stocks, i));
  CFRelease(stocks);
}

OSStatus FetchPrinterStockList(CFStringRef host, SInt32 port, int* cancel, CFMutableArrayRef* stocks) {
  if (stocks) *stocks = nullptr;
  if (!host || !stocks) return paramErr;
  char hostName[HTTP_MAX_HOST];
  if (!CFStringGetCString(host, hostName, sizeof hostName, kCFStringEncodingUTF8) || hostName[0] == '\0') {
    report("Unable to allocate memory for IP address");
    return kPrinterStockNoMemory;
  }
  if (port <= 0) port = ippPort();
  char printerURI[HTTP_MAX_URI];
  if (httpAssembleURI(HTTP_URI_CODING_ALL, printerURI, sizeof printerURI, "http", nullptr, hostName, port, "/") <
      HTTP_URI_STATUS_OK) {
    report("Unable to allocate memory for HTTP address");
    return kPrinterStockNoMemory;
  }

  http_t* http = httpConnect2(hostName, port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              static_cast<int>(kPrinterStockConnectTimeout * 1000), cancel);
  if (!http) {
    report("Unable to connect to server", cupsLastErrorString());
    return kPrinterStockNoConnection;
  }
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  if (!request) {
    httpClose(http);
    report("Unable to allocate memory for the request");
    return kPrinterStockNoMemory;
  }
  // ippNewRequest adds the charset and natural language itself; they are
  // set here to the values the printer is to answer in.
  ippDeleteAttribute(request, ippFindAttribute(request, "attributes-charset", IPP_TAG_ZERO));
  ippDeleteAttribute(request, ippFindAttribute(request, "attributes-natural-language", IPP_TAG_ZERO));
  ippSetRequestId(request, 1);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerURI);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/octet-stream");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "media-col-database");

  ipp_t* response = nullptr;
  bool cutShort = false;
  {
    ExchangeWatch watch(httpGetFd(http),
                        std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(kPrinterStockExchangeTimeout)),
                        cancel);
    response = cupsDoFileRequest(http, request, "/", nullptr);
    watch.stop();
    cutShort = watch.fired();
  }
  if (!response || cutShort) {
    if (response) ippDelete(response);
    httpClose(http);
    if (cancelled(cancel))
      report("The request was abandoned");
    else if (cutShort)
      report("No answer from the printer within the time limit");
    else
      report("No answer from the printer", cupsLastErrorString());
    return kPrinterStockNoAnswer;
  }
  ipp_status_t status = ippGetStatusCode(response);
  if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
    std::fprintf(stderr, "RetrievePrinterStockLibrary: The printer answered %s\n", ippErrorString(status));
    ippDelete(response);
    httpClose(http);
    return kPrinterStockIPPError;
  }

  CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, nullptr);
  OSStatus result = list ? noErr : kPrinterStockNoMemory;
  for (ipp_attribute_t* attr = ippFirstAttribute(response); attr && result == noErr;
       attr = ippNextAttribute(response)) {
    const char* name = ippGetName(attr);
    if (!name || std::string(name) != "media-col-database" || ippGetValueTag(attr) != IPP_TAG_BEGIN_COLLECTION)
      continue;
    for (int i = 0, n = ippGetCount(attr); i < n; ++i) {
      Stock* stock = stockFromMediaCollection(ippGetCollection(attr, i));
      if (!stock) {
        result = kPrinterStockNoMemory;
        break;
      }
      CFArrayAppendValue(list, stock);
    }
  }
  ippDelete(response);
  httpClose(http);
  if (result != noErr) {
    report("Unable to allocate memory for the paper list");
    ReleasePrinterStockList(list);
    return result;
  }
  *stocks = list;
  return noErr;
}

OSStatus RetrievePrinterStockLibrary(CFStringRef host, SInt32 port, int* cancel) {
  CFMutableArrayRef list = nullptr;
  OSStatus status = FetchPrinterStockList(host, port, cancel, &list);
  if (status != noErr) return status;
  CFMutableArrayRef earlier;
  {
    std::lock_guard<std::mutex> lock(theFetchedListMutex);
    earlier = theFetchedList;
    theFetchedList = list;
  }
  ReleasePrinterStockList(earlier);
  return noErr;
}

Boolean AdoptFetchedPrinterStockList() {
  CFMutableArrayRef list;
  {
    std::lock_guard<std::mutex> lock(theFetchedListMutex);
    list = theFetchedList;
    theFetchedList = nullptr;
  }
  if (!list) return false;
  CFMutableArrayRef old = gPrinterStockListParams.stockList;
  gPrinterStockListParams.stockList = list;
  ReleasePrinterStockList(old);
  return true;
}

void DiscardFetchedPrinterStockList() {
  CFMutableArrayRef list;
  {
    std::lock_guard<std::mutex> lock(theFetchedListMutex);
    list = theFetchedList;
    theFetchedList = nullptr;
  }
  ReleasePrinterStockList(list);
}
