// File dialogs and the descriptors of their replies (ui/Navigation.h).
//
// Process-wide state: theStorages (the data of every live descriptor, owned
// here), theDialogs (every live dialog, owned here) and the responder. All
// of it is main-thread only, as the dialogs are.
#include "platform/ui/Navigation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"
#include "platform/system.h"

// The heap data behind a descriptor's dataHandle. A plain descriptor fills bytes and a list fills
// items; the descriptor's own type says which of the two counts.
struct OpaqueAEDataStorageType {
  std::vector<UInt8> bytes;        // a plain descriptor's data
  std::vector<AEDesc> items;       // a list's items (each owning its storage)
};

// The state of one dialog from creation to disposal. The text pointers in options refer to the
// copies in held, so the two must live and die together. A dialog runs once: running covers the
// time inside NavDialogRun, and ran stays set afterwards.
struct __NavDialog {
  OSType kind = kPlatformNavChooseFile;
  NavDialogCreationOptions options{};
  NavEventUPP eventProc = nullptr;
  void* clientData = nullptr;
  cf::Ref<const void> typeIdentifiers;
  // Retained texts of the options.
  std::vector<cf::Ref<const void>> held;
  bool running = false;
  bool ran = false;
  // Set when NavDialogDispose is called while the dialog is running, for example from its own
  // callback; NavDialogRun then destroys the dialog as its last step.
  bool disposeWhenDone = false;
  // Stays kNavUserActionNone until the answer is in. NavDialogGetReply goes by this value and not
  // by ran, so a reply can already be fetched from the kNavCBUserAction callback.
  NavUserAction action = kNavUserActionNone;
  std::vector<std::string> chosen;  // the paths of the answer
};

namespace {

// Keyed by the raw pointer so that a handle can be looked up without being dereferenced. The map
// holds unique_ptrs, so a storage keeps its address while others are added or removed.
std::map<OpaqueAEDataStorageType*, std::unique_ptr<OpaqueAEDataStorageType>>& theStorages() {
  static std::map<OpaqueAEDataStorageType*, std::unique_ptr<OpaqueAEDataStorageType>> storages;
  return storages;
}

std::map<__NavDialog*, std::unique_ptr<__NavDialog>>& theDialogs() {
  static std::map<__NavDialog*, std::unique_ptr<__NavDialog>> dialogs;
  return dialogs;
}

// While this is null, each dialog that runs counts as cancelled; see ask.
PlatformNavResponder theResponder = nullptr;
void* theResponderRefcon = nullptr;

// Turns a descriptor into its storage, or null for a null descriptor, an empty handle or a handle
// that is not in the map. It does not look at descriptorType, so callers check for a list
// themselves.
OpaqueAEDataStorageType* storageOf(const AEDesc* d) {
  if (!d || !d->dataHandle) return nullptr;
  auto it = theStorages().find(d->dataHandle);
  return it == theStorages().end() ? nullptr : it->second.get();
}

// The raw pointer is taken before the move, because s is empty once the map owns the storage. The
// storage lives until AEDisposeDesc erases it.
OpaqueAEDataStorageType* newStorage() {
  auto s = std::make_unique<OpaqueAEDataStorageType>();
  OpaqueAEDataStorageType* p = s.get();
  theStorages().emplace(p, std::move(s));
  return p;
}

bool isList(const AEDesc* d) { return d && d->descriptorType == typeAEList; }

// Checks a reference by looking it up, so an unknown or already disposed dialog gives null and the
// public calls can return an error without touching it.
__NavDialog* asDialog(NavDialogRef ref) {
  auto it = theDialogs().find(ref);
  return it == theDialogs().end() ? nullptr : it->second.get();
}

std::string utf8(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string(); }

// Gives the lower-case text after the last dot of the file name. "/a/B.PNG" gives "png" and
// "x.tar.gz" gives "gz". A dot before the last slash belongs to a folder, so "/a.b/c" gives an
// empty string, as does a name with no dot.
std::string extensionOf(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The file name extensions of the type identifiers this system knows.
struct TypeExtensions {
  const char* type;
  std::vector<std::string> extensions;
};
// Extensions are listed in lower case without a dot, because extensionOf delivers them in that
// form and filterShows compares them exactly.
const std::vector<TypeExtensions>& knownTypes() {
  static const std::vector<TypeExtensions> types = {
      {"public.jpeg", {"jpg", "jpeg", "jpe"}},
      {"public.jpeg-2000", {"jp2", "j2k", "jpf", "jpx"}},
      {"public.tiff", {"tif", "tiff"}},
      {"com.apple.pict", {"pict", "pct", "pic"}},
      {"com.compuserve.gif", {"gif"}},
      {"public.png", {"png"}},
      {"com.microsoft.bmp", {"bmp"}},
      {"com.apple.quicktime-image", {"qtif", "qti"}},
      {"com.apple.icns", {"icns"}},
      {"com.adobe.pdf", {"pdf"}},
      {"public.xml", {"xml"}},
      {"public.plain-text", {"txt", "text"}},
  };
  return types;
}
// What filterShows expands "public.image" into. A name added here needs an entry in knownTypes
// too, or it matches no file.
const char* const kImageTypes[] = {"public.jpeg", "public.jpeg-2000", "public.tiff", "com.apple.pict",
                                   "com.compuserve.gif", "public.png", "com.microsoft.bmp",
                                   "com.apple.quicktime-image", "com.apple.icns"};

// Whether the filter shows the file; a filter naming a type not known here
// shows everything.
bool filterShows(CFArrayRef types, const std::string& path) {
  // A missing filter shows everything, but an empty array shows nothing: the loop below does not
  // run and the result is false.
  if (!types) return true;
  std::string ext = extensionOf(path);
  for (CFIndex i = 0; i < CFArrayGetCount(types); ++i) {
    CFStringRef t = static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i));
    // An element that is not a string is skipped, and so neither shows nor hides the file.
    if (!cf::asString(t)) continue;
    std::string type = utf8(t);
    if (type == "public.data" || type == "public.item" || type == "public.content") return true;
    // An ordinary identifier is looked up as itself, while "public.image" is replaced by the whole
    // image list. For "/a/B.PNG" the list reaches "public.png", whose "png" matches, so the file
    // is shown.
    std::vector<std::string> wanted = {type};
    if (type == "public.image") wanted.assign(std::begin(kImageTypes), std::end(kImageTypes));
    // "public.image" has no entry of its own in knownTypes, so it is marked as known here;
    // otherwise a text file would pass an image filter through the test after the loops.
    bool known = type == "public.image";
    for (const std::string& w : wanted) {
      for (const TypeExtensions& k : knownTypes()) {
        if (w != k.type) continue;
        known = true;
        if (std::find(k.extensions.begin(), k.extensions.end(), ext) != k.extensions.end()) return true;
      }
    }
    // With no extensions to compare, the file gets the benefit of the doubt. A filter of
    // "public.png" and an unlisted type therefore shows "a.txt": the first does not match, and the
    // second lets it through.
    if (!known) return true;
  }
  return false;
}

// Calls the client's event routine, if there is one. The record lives on the stack, so the routine
// must not keep its address. Its context is the dialog itself, which the routine may pass to
// NavDialogGetReply or NavDialogDispose.
void callBack(__NavDialog* d, NavEventCallbackMessage message) {
  if (!d->eventProc) return;
  NavCBRec rec{};
  rec.version = 0;
  rec.context = d;
  rec.window = nullptr;
  rec.userAction = d->action;
  d->eventProc(message, &rec, d->clientData);
}

// Shared by the three create calls. The dialog stays in a local unique_ptr until all the options
// are accepted, so an early return frees it and leaves *outDialog null.
OSStatus createDialog(OSType kind, const NavDialogCreationOptions* options, NavEventUPP eventProc, void* clientData,
                      NavDialogRef* outDialog) {
  if (outDialog) *outDialog = nullptr;
  if (!outDialog) return paramErr;
  auto d = std::make_unique<__NavDialog>();
  d->kind = kind;
  // This copies the structure but not its texts, which still belong to the caller until the loop
  // below replaces them.
  if (options) {
    d->options = *options;
  } else {
    NavGetDefaultDialogCreationOptions(&d->options);
  }
  // The list holds the addresses of the option fields, so writing through text redirects the
  // dialog's own options to the retained copies. The caller may release its strings as soon as
  // creation returns.
  for (CFStringRef* text : {&d->options.clientName, &d->options.windowTitle, &d->options.actionButtonLabel,
                            &d->options.cancelButtonLabel, &d->options.saveFileName, &d->options.message}) {
    if (!*text) continue;
    if (!cf::asString(*text)) return paramErr;
    d->held.push_back(cf::Ref<const void>::adopt(CFStringCreateCopy(nullptr, *text)));
    *text = static_cast<CFStringRef>(d->held.back().get());
  }
  // This field is not copied and retained as the texts are, so the caller's pointer is dropped
  // rather than kept past the call.
  d->options.popupExtension = nullptr;
  d->eventProc = eventProc;
  d->clientData = clientData;
  __NavDialog* p = d.get();
  theDialogs().emplace(p, std::move(d));
  *outDialog = p;
  return noErr;
}

// Builds the responder's view of the dialog. The strings and the array are borrowed from the
// dialog, so the request must not outlive it; during ask this holds, since disposing of a running
// dialog is put off.
PlatformNavRequest requestFor(const __NavDialog* d) {
  PlatformNavRequest r{};
  r.kind = d->kind;
  r.windowTitle = d->options.windowTitle;
  r.message = d->options.message;
  r.saveFileName = d->kind == kPlatformNavPutFile ? d->options.saveFileName : nullptr;
  // The flag counts for a get-file dialog alone; a choose-file dialog takes one file even when its
  // options allow several.
  r.allowsMultiple = d->kind == kPlatformNavGetFile && (d->options.optionFlags & kNavAllowMultipleFiles);
  r.typeIdentifiers = static_cast<CFArrayRef>(d->typeIdentifiers.get());
  return r;
}

// Asks the responder; answers the paths, or false for a cancel.
bool ask(__NavDialog* d) {
  PlatformNavRequest request = requestFor(d);
  const std::string what = ui::nav::describe(request);
  // With nobody to answer, the dialog is reported on stderr and cancelled instead of waiting.
  if (!theResponder) {
    std::string message = utf8(d->options.message);
    std::fprintf(stderr, "ui: %s%s%s: nothing answers it; cancelled\n", what.c_str(), message.empty() ? "" : ": ",
                 message.c_str());
    return false;
  }
  CFArrayRef answer = nullptr;
  Boolean chose = theResponder(&request, &answer, theResponderRefcon);
  // Takes over the reference the responder hands back, so the array is released on each way out,
  // including when it comes with a cancel. The paths are copied into strings before that.
  cf::Ref<const void> held = cf::Ref<const void>::adopt(answer);
  if (!chose) return false;
  std::vector<std::string> paths;
  if (answer) {
    for (CFIndex i = 0; i < CFArrayGetCount(answer); ++i) {
      CFStringRef s = static_cast<CFStringRef>(CFArrayGetValueAtIndex(answer, i));
      // An element that is not a string becomes an empty path instead of being skipped, so that
      // refusal turns down the whole answer rather than accepting part of it.
      paths.push_back(cf::asString(s) ? utf8(s) : std::string());
    }
  }
  // A refused answer ends like a cancel, with the reason on stderr. Since chosen is filled only
  // after this check, a dialog with an accepting action has at least one path.
  std::string why = ui::nav::refusal(request, paths);
  if (!why.empty()) {
    std::fprintf(stderr, "ui: %s: the answer is refused (%s); cancelled\n", what.c_str(), why.c_str());
    return false;
  }
  d->chosen = std::move(paths);
  return true;
}

void destroy(__NavDialog* d) { theDialogs().erase(d); }

}  // namespace

namespace ui::nav {

// Names the dialog for the messages on stderr, with its title in quotes when it has one.
std::string describe(const PlatformNavRequest& request) {
  std::string s = request.kind == kPlatformNavPutFile   ? "put-file dialog"
                  : request.kind == kPlatformNavGetFile ? "get-file dialog"
                                                        : "choose-file dialog";
  if (request.windowTitle && cf::asString(request.windowTitle)) s += " \"" + utf8(request.windowTitle) + "\"";
  return s;
}

// Checks an answer against what the dialog could have returned. Gives an empty string when the
// answer is acceptable and otherwise the reason, worded to follow "refused" in ask's message.
std::string refusal(const PlatformNavRequest& request, const std::vector<std::string>& paths) {
  if (paths.empty()) return "no file given";
  struct stat st {};
  if (request.kind == kPlatformNavPutFile) {
    if (paths.size() != 1) return "a put-file dialog saves one file";
    const std::string& path = paths[0];
    size_t slash = path.rfind('/');
    // The folder is the part before the last slash: "/tmp/a.png" gives "/tmp", "/a.png" gives "/"
    // and "a.png" gives the current folder. The root needs its own case because cutting at
    // position 0 would leave an empty string.
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return "\"" + path + "\" names no file";
    if (name.size() > 255) return "the file name is longer than 255 bytes";
    if (path.size() >= kFSRefPathCapacity) return "the path is too long";
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "there is no folder \"" + folder + "\"";
    // The file to save need not exist, and an existing file is accepted and later reported as
    // replacing. A folder of that name is turned down.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "\"" + path + "\" is a folder";
    return {};
  }
  if (paths.size() > 1 && !request.allowsMultiple) return "the dialog takes one file";
  // Files to open must all pass; one bad path refuses the entire answer.
  for (const std::string& path : paths) {
    if (path.empty() || path.size() >= kFSRefPathCapacity) return "\"" + path + "\" is not a usable path";
    if (::stat(path.c_str(), &st) != 0) return "there is no file \"" + path + "\"";
    if (S_ISDIR(st.st_mode)) return "\"" + path + "\" is a folder";
    if (!filterShows(request.typeIdentifiers, path)) return "the dialog does not show \"" + path + "\" (its types)";
  }
  return {};
}

}  // namespace ui::nav

extern "C" {

// ---- Descriptors ------------------------------------------------------------

void AEInitializeDesc(AEDesc* desc) {
  if (!desc) return;
  desc->descriptorType = typeNull;
  desc->dataHandle = nullptr;
}

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
  if (!result) return paramErr;
  AEInitializeDesc(result);
  // Lists are made by AECreateList, since a list type with plain bytes would have no items. All
  // the checks come before newStorage, so a failure leaves no storage behind.
  if (dataSize < 0 || (dataSize > 0 && !dataPtr) || typeCode == typeAEList) return paramErr;
  // A null descriptor has no storage; any data passed with it is ignored.
  if (typeCode == typeNull) return noErr;
  OpaqueAEDataStorageType* s = newStorage();
  const UInt8* bytes = static_cast<const UInt8*>(dataPtr);
  s->bytes.assign(bytes, bytes + dataSize);
  result->descriptorType = typeCode;
  result->dataHandle = s;
  return noErr;
}

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList) {
  if (!resultList) return paramErr;
  AEInitializeDesc(resultList);
  // Records, which would give each item a keyword, are not supported; AEGetNthDesc reports the
  // same keyword for every item.
  if (isRecord) return paramErr;
  resultList->descriptorType = typeAEList;
  resultList->dataHandle = newStorage();
  return noErr;
}

OSErr AECountItems(const AEDescList* list, long* count) {
  if (!count) return paramErr;
  *count = 0;
  OpaqueAEDataStorageType* s = storageOf(list);
  if (!s) return errAENotAEDesc;
  if (!isList(list)) return errAEWrongDataType;
  *count = static_cast<long>(s->items.size());
  return noErr;
}

// Stores a deep copy, so the caller still owns desc and must dispose of it. Index 0 or one past
// the end appends, and 1 to the count replaces. With 3 items, 0 and 4 append, 2 replaces the
// second and 5 is an illegal index.
OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc) {
  OpaqueAEDataStorageType* s = storageOf(list);
  if (!s || !desc) return errAENotAEDesc;
  if (!isList(list)) return errAEWrongDataType;
  if (index < 0 || index > static_cast<long>(s->items.size()) + 1) return errAEIllegalIndex;
  // The copy is made before the list is changed, so a failed copy leaves the old item in place.
  AEDesc copy;
  OSErr err = AEDuplicateDesc(desc, &copy);
  if (err != noErr) return err;
  if (index == 0 || index == static_cast<long>(s->items.size()) + 1) {
    s->items.push_back(copy);
  } else {
    // The old item owns its storage, which has to go before the entry is overwritten and the
    // handle is lost.
    AEDisposeDesc(&s->items[static_cast<size_t>(index - 1)]);
    s->items[static_cast<size_t>(index - 1)] = copy;
  }
  return noErr;
}

OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize) {
  AEDesc item;
  OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &item);
  if (err != noErr) return err;
  err = AEPutDesc(list, index, &item);
  // AEPutDesc stored its own copy, so the temporary goes whether or not the put succeeded.
  AEDisposeDesc(&item);
  return err;
}

OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, AEDesc* result) {
  if (!result) return paramErr;
  AEInitializeDesc(result);
  OpaqueAEDataStorageType* s = storageOf(list);
  if (!s) return errAENotAEDesc;
  if (!isList(list)) return errAEWrongDataType;
  if (index < 1 || index > static_cast<long>(s->items.size())) return errAEIllegalIndex;
  const AEDesc& item = s->items[static_cast<size_t>(index - 1)];
  // The type must match exactly or be the wildcard; no conversion is tried here, not even the
  // one-item case of AECoerceDesc.
  if (desiredType != typeWildCard && desiredType != item.descriptorType) return errAECoercionFail;
  if (keyword) *keyword = keyDirectObject;
  // The caller gets a copy of its own to dispose of, which later changes to the list do not
  // affect.
  return AEDuplicateDesc(&item, result);
}

// Fetches an item's bytes through a temporary copy. actualSize reports the full size even when the
// buffer is smaller: an 80-byte item read with maximumSize 16 copies 16 bytes and reports 80. A
// null dataPtr asks for the type and size alone.
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize) {
  if (actualSize) *actualSize = 0;
  AEDesc item;
  OSErr err = AEGetNthDesc(list, index, desiredType, keyword, &item);
  if (err != noErr) return err;
  // A nested list has no flat bytes to hand out.
  if (isList(&item)) {
    AEDisposeDesc(&item);
    return errAEWrongDataType;
  }
  if (typeCode) *typeCode = item.descriptorType;
  Size size = AEGetDescDataSize(&item);
  if (actualSize) *actualSize = size;
  err = dataPtr ? AEGetDescData(&item, dataPtr, maximumSize) : static_cast<OSErr>(noErr);
  AEDisposeDesc(&item);
  return err;
}

OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
  if (!result) return paramErr;
  AEInitializeDesc(result);
  if (!desc) return errAENotAEDesc;
  if (toType == desc->descriptorType || toType == typeWildCard) return AEDuplicateDesc(desc, result);
  OpaqueAEDataStorageType* s = storageOf(desc);
  // A list of one item stands in for that item, so a selection holding one typeFSRef coerces
  // straight to typeFSRef. The call recurses, so nested one-item lists unwrap as well; two or more
  // items fail.
  if (isList(desc) && s && s->items.size() == 1) return AECoerceDesc(&s->items[0], toType, result);
  return errAECoercionFail;
}

Size AEGetDescDataSize(const AEDesc* desc) {
  OpaqueAEDataStorageType* s = storageOf(desc);
  // A list and an unknown descriptor both give 0, the same as a plain descriptor with empty data.
  if (!s || isList(desc)) return 0;
  return static_cast<Size>(s->bytes.size());
}

OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize) {
  if (!desc) return errAENotAEDesc;
  if (desc->descriptorType == typeNull) return noErr;
  OpaqueAEDataStorageType* s = storageOf(desc);
  if (!s) return errAENotAEDesc;
  if (isList(desc)) return errAEWrongDataType;
  if (maximumSize < 0 || (maximumSize > 0 && !dataPtr)) return paramErr;
  // Copies no more than the buffer takes and still returns noErr, so the caller compares
  // AEGetDescDataSize with its buffer to notice a cut.
  size_t n = std::min(s->bytes.size(), static_cast<size_t>(maximumSize));
  if (n) std::memcpy(dataPtr, s->bytes.data(), n);
  return noErr;
}

// Makes a deep copy with storage of its own, so either descriptor can be disposed of without
// touching the other. The result must be a different descriptor from desc, because it is cleared
// before desc is read.
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
  if (!result) return paramErr;
  AEInitializeDesc(result);
  if (!desc) return errAENotAEDesc;
  if (desc->descriptorType == typeNull && !desc->dataHandle) return noErr;
  OpaqueAEDataStorageType* s = storageOf(desc);
  if (!s) return errAENotAEDesc;
  OpaqueAEDataStorageType* copy = newStorage();
  copy->bytes = s->bytes;
  // Items are duplicated one by one, nested lists included. Copying the AEDesc values alone would
  // leave two lists owning the same handles.
  for (const AEDesc& item : s->items) {
    AEDesc c;
    AEDuplicateDesc(&item, &c);
    copy->items.push_back(c);
  }
  result->descriptorType = desc->descriptorType;
  result->dataHandle = copy;
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
  if (!desc) return paramErr;
  if (OpaqueAEDataStorageType* s = storageOf(desc)) {
    // The items are moved out first and released recursively, then the list's own storage goes.
    // Erasing the storage alone would leave the items' storages in the map with nothing to reach
    // them.
    std::vector<AEDesc> items = std::move(s->items);
    for (AEDesc& item : items) AEDisposeDesc(&item);
    theStorages().erase(s);
  }
  // Resetting the descriptor makes a second dispose of the same variable harmless: it finds no
  // handle and does nothing more.
  AEInitializeDesc(desc);
  return noErr;
}

// ---- Dialogs ----------------------------------------------------------------

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions) {
  if (!outOptions) return paramErr;
  *outOptions = NavDialogCreationOptions{};
  outOptions->version = kNavDialogCreationOptionsVersion;
  outOptions->optionFlags = kNavDefaultNavDlogOptions;
  outOptions->location = Point{-1, -1};
  outOptions->modality = kWindowModalityAppModal;
  return noErr;
}

// A UPP here is the plain function pointer, so nothing is allocated and the matching dispose has
// nothing to free.
NavEventUPP NewNavEventUPP(NavEventProcPtr userRoutine) { return userRoutine; }
void DisposeNavEventUPP(NavEventUPP) {}
void InvokeNavEventUPP(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms, void* callBackUD,
                       NavEventUPP userUPP) {
  if (userUPP) userUPP(callBackSelector, callBackParms, callBackUD);
}

// The type list, the preview routine and the object filter are ignored; narrowing the files is
// left to NavDialogSetFilterTypeIdentifiers.
OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle, NavEventUPP inEventProc,
                                   NavPreviewUPP, NavObjectFilterUPP, void* inClientData, NavDialogRef* outDialog) {
  return createDialog(kPlatformNavChooseFile, inOptions, inEventProc, inClientData, outDialog);
}

OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle, NavEventUPP inEventProc,
                                NavPreviewUPP, NavObjectFilterUPP, void* inClientData, NavDialogRef* outDialog) {
  return createDialog(kPlatformNavGetFile, inOptions, inEventProc, inClientData, outDialog);
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType, OSType, NavEventUPP inEventProc,
                                void* inClientData, NavDialogRef* outDialog) {
  return createDialog(kPlatformNavPutFile, inOptions, inEventProc, inClientData, outDialog);
}

OSStatus NavDialogSetFilterTypeIdentifiers(NavDialogRef inGetFileDialog, CFArrayRef inTypeIdentifiers) {
  __NavDialog* d = asDialog(inGetFileDialog);
  if (!d) return paramErr;
  if (d->kind == kPlatformNavPutFile) return kNavWrongDialogClassErr;
  // Keeps its own copy, so later changes to the caller's array have no effect; null removes the
  // filter. The filter is read when the answer is asked for, so the kNavCBStart callback may still
  // set it.
  d->typeIdentifiers = inTypeIdentifiers ? cf::Ref<const void>::adopt(CFArrayCreateCopy(nullptr, inTypeIdentifiers))
                                         : cf::Ref<const void>();
  return noErr;
}

OSStatus NavDialogRun(NavDialogRef inDialog) {
  __NavDialog* d = asDialog(inDialog);
  if (!d) return paramErr;
  // Refuses a second run as well as a nested one started from a callback.
  if (d->running || d->ran) return kNavWrongDialogStateErr;
  // Has to be set before the first callback: it makes NavDialogDispose wait, so d stays valid
  // through all the steps below.
  d->running = true;
  callBack(d, kNavCBStart);
  // A dialog disposed of in its start callback is not put to the responder and gets no user
  // action, but its terminate callback still comes.
  if (!d->disposeWhenDone) {
    bool chose = ask(d);
    // The action is stored before the callback, which reads it from the record and may fetch the
    // reply at once.
    d->action = !chose                                ? kNavUserActionCancel
                : d->kind == kPlatformNavPutFile      ? kNavUserActionSaveAs
                : d->kind == kPlatformNavGetFile      ? kNavUserActionOpen
                                                      : kNavUserActionChoose;
    callBack(d, kNavCBUserAction);
  }
  callBack(d, kNavCBTerminate);
  d->running = false;
  d->ran = true;
  // This comes last because it frees d. The flag may have been set in any of the callbacks,
  // including the terminate one.
  if (d->disposeWhenDone) destroy(d);
  return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog) {
  __NavDialog* d = asDialog(inDialog);
  return d ? d->action : static_cast<NavUserAction>(kNavUserActionNone);
}

// No window is created for a dialog, which is also why callBack passes a null window.
WindowRef NavDialogGetWindow(NavDialogRef) { return nullptr; }

// Builds the reply from the chosen paths; the caller releases it with NavDisposeReply. For
// opening, the selection lists the files. For saving, it holds the folder and saveFileName the
// name: "/tmp/a.png" gives a selection of "/tmp" and the name "a.png".
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply) {
  if (!outReply) return paramErr;
  *outReply = NavReplyRecord{};
  outReply->version = kNavReplyRecordVersion;
  AEInitializeDesc(&outReply->selection);
  __NavDialog* d = asDialog(inDialog);
  if (!d) return paramErr;
  // A dialog that was cancelled or has not been answered yet has no reply.
  if (d->action != kNavUserActionOpen && d->action != kNavUserActionChoose && d->action != kNavUserActionSaveAs)
    return kNavWrongDialogStateErr;
  std::vector<std::string> refs = d->chosen;
  std::string name;
  if (d->kind == kPlatformNavPutFile) {
    const std::string& path = d->chosen.front();
    size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    refs = {slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash))};
    struct stat st {};
    // Looks at the disk now, not when the path was chosen, so the flag tells whether something has
    // that name at the time of this call.
    outReply->replacing = ::stat(path.c_str(), &st) == 0;
  }
  AECreateList(nullptr, 0, false, &outReply->selection);
  for (const std::string& p : refs) {
    FSRef ref{};
    // The file may have gone since it was chosen: it is left out.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(p.c_str()), &ref, nullptr) != noErr) continue;
    AEPutPtr(&outReply->selection, 0, typeFSRef, &ref, sizeof ref);
  }
  long count = 0;
  AECountItems(&outReply->selection, &count);
  // Files that have gone are dropped one by one; the call fails when none is left. The list is
  // disposed of here, so the failed reply holds no storage.
  if (count == 0) {
    AEDisposeDesc(&outReply->selection);
    return fnfErr;
  }
  if (!name.empty()) outReply->saveFileName = cf::createStringFromUTF8(name);
  outReply->validRecord = true;
  return noErr;
}

// Releases what NavDialogGetReply handed out and clears the fields, so a second call on the same
// record releases nothing twice.
OSStatus NavDisposeReply(NavReplyRecord* inReplyRecord) {
  if (!inReplyRecord) return paramErr;
  AEDisposeDesc(&inReplyRecord->selection);
  if (inReplyRecord->saveFileName) CFRelease(inReplyRecord->saveFileName);
  inReplyRecord->saveFileName = nullptr;
  inReplyRecord->validRecord = false;
  inReplyRecord->replacing = false;
  return noErr;
}

void NavDialogDispose(NavDialogRef inDialog) {
  __NavDialog* d = asDialog(inDialog);
  if (!d) return;
  // Destroying the dialog now would pull it away from NavDialogRun further up the stack, so the
  // request is noted and carried out when the run ends.
  if (d->running) {
    d->disposeWhenDone = true;
    return;
  }
  destroy(d);
}

// Replaces the one responder that all dialogs share; null takes it away. The refcon is passed back
// unchanged on each call and is not owned here, so it must stay valid as long as the responder is
// set.
void PlatformSetNavResponder(PlatformNavResponder responder, void* refcon) {
  theResponder = responder;
  theResponderRefcon = refcon;
}

// Lets a caller save the current pair and put it back later with PlatformSetNavResponder. Either
// pointer may be null when that half is not wanted.
void PlatformGetNavResponder(PlatformNavResponder* responder, void** refcon) {
  if (responder) *responder = theResponder;
  if (refcon) *refcon = theResponderRefcon;
}

}  // extern "C"
