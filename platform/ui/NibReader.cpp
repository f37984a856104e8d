// Nib references and the windows and menus made from them (ui/Nib.h). The
// file format and its parser are in ui/NibFormat.h and NibParser.cpp; this
// file builds the parsed description with the toolkit's public calls only,
// exactly as a program would build the same window by hand.
//
// Process-wide state: the table of live nib references (liveNibs), so that
// a stale or doubly disposed reference is refused rather than followed; and
// the images nibs name (nibImages: resource file -> decoded image), read
// once per process, since a bundle's resources do not change while loaded; and
// the parsed nibs by file (parsedNibs), so that a nib opened again (every
// pane opens the same nibs) is not read and parsed again. A parsed nib is
// kept with the identity of the file it came from (device, inode, size,
// modification time) and used again only while the file is still that one;
// a file changed in the last seconds is parsed each time.
//
// An image a control names (bevelbutton, imagewell, imageview) is the
// bundle resource of that file name, found as CFBundleCopyResourceURL finds
// it and decoded by the graphics area's image sources (PNG, GIF, JPEG,
// TIFF, BMP, icon families); the control shows it as its content. A missing
// or undecodable image leaves the control without one, with a line on
// standard error.
#include "platform/ui/Nib.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/CFURL.h"
#include "platform/cf/CFBundle.h"
#include "platform/cf/Object.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataBrowser.h"
#include "platform/ui/HIComboBox.h"
#include "platform/ui/HIView.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "platform/ui/NibFormat.h"

struct OpaqueIBNibRef {
  std::string name;  // as the caller gave it ("PDE_Shell")
  std::string path;
  std::shared_ptr<const ui::nib::NibDesc> desc;  // shared with the cache and other references
  cf::Ref<__CFBundle> bundle;                      // where the nib's images are resources
};

namespace {

namespace nib = ui::nib;
using StringRef = cf::Ref<const __CFString>;

std::mutex nibImagesMutex;
// Decoded images by resource file; kept for the life of the process.
std::map<std::string, CGImageRef>& nibImages() {
  static auto* images = new std::map<std::string, CGImageRef>;
  return *images;
}

// The bundle's image resource name (not retained: the process keeps it),
// or NULL when the bundle has none that decodes.
CGImageRef nibImage(CFBundleRef bundle, const std::string& name) {
  if (!bundle) return nullptr;
  auto resource = StringRef::adopt(CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8));
  if (!resource) return nullptr;
  auto url = cf::Ref<const __CFURL>::adopt(CFBundleCopyResourceURL(bundle, resource.get(), nullptr, nullptr));
  UInt8 path[PATH_MAX];
  if (!url || !CFURLGetFileSystemRepresentation(url.get(), true, path, sizeof path)) return nullptr;
  const std::string file = reinterpret_cast<const char*>(path);
  std::lock_guard<std::mutex> lock(nibImagesMutex);
  auto found = nibImages().find(file);
  if (found != nibImages().end()) return found->second;
  CGImageRef image = nullptr;
  if (CGImageSourceRef source = CGImageSourceCreateWithURL(url.get(), nullptr)) {
    if (CGImageSourceGetCount(source) > 0) image = CGImageSourceCreateImageAtIndex(source, 0, nullptr);
    CFRelease(source);
  }
  // A file that does not decode is not tried again either.
  nibImages()[file] = image;
  return image;
}

// The window attribute bits of the format are the toolkit's.
static_assert(UInt32{nib::kAttrCloseBox} == UInt32{kWindowCloseBoxAttribute});
static_assert(UInt32{nib::kAttrHorizontalZoom} == UInt32{kWindowHorizontalZoomAttribute});
static_assert(UInt32{nib::kAttrVerticalZoom} == UInt32{kWindowVerticalZoomAttribute});
static_assert(UInt32{nib::kAttrCollapseBox} == UInt32{kWindowCollapseBoxAttribute});
static_assert(UInt32{nib::kAttrResizable} == UInt32{kWindowResizableAttribute});
static_assert(UInt32{nib::kAttrSideTitlebar} == UInt32{kWindowSideTitlebarAttribute});
static_assert(UInt32{nib::kAttrToolbarButton} == UInt32{kWindowToolbarButtonAttribute});
static_assert(UInt32{nib::kAttrNoActivates} == UInt32{kWindowNoActivatesAttribute});
static_assert(UInt32{nib::kAttrCompositing} == UInt32{kWindowCompositingAttribute});
static_assert(UInt32{nib::kAttrNoShadow} == UInt32{kWindowNoShadowAttribute});
static_assert(UInt32{nib::kAttrAsyncDrag} == UInt32{kWindowAsyncDragAttribute});
static_assert(UInt32{nib::kAttrHideOnSuspend} == UInt32{kWindowHideOnSuspendAttribute});
static_assert(UInt32{nib::kAttrStandardHandler} == UInt32{kWindowStandardHandlerAttribute});
static_assert(UInt32{nib::kAttrInWindowMenu} == UInt32{kWindowInWindowMenuAttribute});
static_assert(UInt32{nib::kAttrLiveResize} == UInt32{kWindowLiveResizeAttribute});
static_assert(UInt32{nib::kAttrIgnoreClicks} == UInt32{kWindowIgnoreClicksAttribute});
static_assert(UInt32{nib::kAttrStandardDocument} == UInt32{kWindowStandardDocumentAttributes});

// A popup menu ID that no InsertMenu call uses: the popup starts with a
// menu of its own, replaced by the nib's.
constexpr SInt16 kNoMenuID = -12345;

// Process-wide: the nib references not yet disposed of, guarded by nibMutex.
std::mutex nibMutex;
std::map<IBNibRef, std::shared_ptr<OpaqueIBNibRef>>& liveNibs() {
  static std::map<IBNibRef, std::shared_ptr<OpaqueIBNibRef>> nibs;
  return nibs;
}

// What identifies the contents of a nib file for the cache.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  off_t size;
  struct timespec modified;
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// How old a nib file must be for its parse to be kept.
constexpr time_t kSettledSeconds = 2;

struct ParsedNib {
  FileIdentity identity;
  std::shared_ptr<const nib::NibDesc> desc;
};

// Process-wide: the parsed nibs by path, guarded by nibMutex.
std::map<std::string, ParsedNib>& parsedNibs() {
  static std::map<std::string, ParsedNib> nibs;
  return nibs;
}

// The parsed nib of the file at path: the cached one while the file is the
// same, else the file read and parsed (and cached). NULL with error set when
// it does not parse; a malformed file is not cached, so every attempt
// reports it.
std::shared_ptr<const nib::NibDesc> parsedNib(const std::string& path, std::string& error) {
  std::optional<FileIdentity> identity = identityOf(path);
  if (identity) {
    std::lock_guard<std::mutex> lock(nibMutex);
    auto it = parsedNibs().find(path);
    if (it != parsedNibs().end() && it->second.identity == *identity) return it->second.desc;
  }
  auto desc = std::make_shared<nib::NibDesc>();
  if (!nib::parseNib(path, *desc, error)) return nullptr;
  // The identity taken before the read: a file changed meanwhile is read
  // again next time rather than taken for the old one. A file modified in
  // the last seconds is not kept either: a second change within the same
  // tick of the file clock, to the same size, would not show in its
  // identity. A bundle's nibs are older than that.
  if (identity && identityOf(path) == identity && ::time(nullptr) - identity->modified.tv_sec > kSettledSeconds) {
    std::lock_guard<std::mutex> lock(nibMutex);
    parsedNibs()[path] = ParsedNib{*identity, desc};
  }
  return desc;
}

std::shared_ptr<OpaqueIBNibRef> findNib(IBNibRef ref) {
  std::lock_guard<std::mutex> lock(nibMutex);
  auto it = liveNibs().find(ref);
  return it == liveNibs().end() ? nullptr : it->second;
}

StringRef makeString(const std::string& utf8) { return StringRef::adopt(cf::createStringFromUTF8(utf8)); }

WindowClass toolkitClass(nib::WindowType c) {
  switch (c) {
    case nib::WindowType::Document: return kDocumentWindowClass;
    case nib::WindowType::Plain: return kPlainWindowClass;
    case nib::WindowType::Alert: return kAlertWindowClass;
    case nib::WindowType::MovableAlert: return kMovableAlertWindowClass;
    case nib::WindowType::Modal: return kModalWindowClass;
    case nib::WindowType::MovableModal: return kMovableModalWindowClass;
    case nib::WindowType::Floating: return kFloatingWindowClass;
    case nib::WindowType::Utility: return kUtilityWindowClass;
    case nib::WindowType::Sheet: return kSheetWindowClass;
    case nib::WindowType::Toolbar: return kToolbarWindowClass;
  }
  return kDocumentWindowClass;
}

Rect toRect(const nib::Bounds& b) { return Rect{b.top, b.left, b.bottom, b.right}; }

// Builds a menu and its submenus; the result belongs to the caller.
OSStatus buildMenu(const nib::MenuDesc& desc, MenuRef* out) {
  *out = nullptr;
  MenuRef menu = nullptr;
  OSStatus err = CreateNewMenu(desc.id, 0, &menu);
  if (err != noErr) return err;
  if (!desc.title.empty()) err = SetMenuTitleWithCFString(menu, makeString(desc.title).get());
  for (const auto& item : desc.items) {
    if (err != noErr) break;
    MenuItemIndex index = 0;
    err = AppendMenuItemTextWithCFString(menu, makeString(item.text).get(),
                                         item.separator ? kMenuItemAttrSeparator : 0, item.commandID, &index);
    if (err != noErr) break;
    err = SetMenuItemRefCon(menu, index, static_cast<URefCon>(item.refCon));
    if (err == noErr && item.disabled) DisableMenuItem(menu, index);
    if (err == noErr && !item.submenu.empty()) {
      MenuRef sub = nullptr;
      err = buildMenu(item.submenu.front(), &sub);
      if (err == noErr) {
        err = SetMenuItemHierarchicalMenu(menu, index, sub);
        ReleaseMenu(sub);  // the item holds its own reference
      }
    }
  }
  if (err != noErr) {
    ReleaseMenu(menu);
    return err;
  }
  *out = menu;
  return noErr;
}

// Makes one window of a nib.
class WindowBuilder {
 public:
  WindowBuilder(const OpaqueIBNibRef& nib, const nib::WindowDesc& desc) : nib_(nib), desc_(desc) {}

  OSStatus build(WindowRef* out) {
    Rect bounds = toRect(desc_.bounds);
    OSStatus err = CreateNewWindow(toolkitClass(desc_.windowClass), desc_.attributes, &bounds, &window_);
    if (err != noErr) {
      std::fprintf(stderr, "CreateWindowFromNib: nib \"%s\": window \"%s\" (line %d) cannot be created (%d)\n",
                   nib_.name.c_str(), desc_.name.c_str(), desc_.line, static_cast<int>(err));
      return err;
    }
    if (!desc_.title.empty()) err = SetWindowTitleWithCFString(window_, makeString(desc_.title).get());
    if (err == noErr) {
      ui::automation::setWindowNibName(window_, makeString(desc_.name).get());
      for (const auto& c : desc_.controls) {
        err = control(c, nullptr);
        if (err != noErr) break;
      }
    }
    if (err != noErr) {
      DisposeWindow(window_);
      return err;
    }
    *out = window_;
    return noErr;
  }

 private:
  // Reports a failed step; answers err.
  OSStatus failed(const nib::ControlDesc& c, const char* step, OSStatus err) const {
    std::fprintf(stderr, "CreateWindowFromNib: nib \"%s\" window \"%s\": %s of control %s %d (%s, line %d) failed (%d)\n",
                 nib_.name.c_str(), desc_.name.c_str(), step, nib::fourCharText(c.signature).c_str(),
                 static_cast<int>(c.id), nib::kindName(c.kind), c.line, static_cast<int>(err));
    return err;
  }

  OSStatus control(const nib::ControlDesc& c, ControlRef parent) {
    ControlRef ctl = nullptr;
    bool titleTaken = false;
    OSStatus err = create(c, parent, &ctl, &titleTaken);
    if (err != noErr) return failed(c, "creation", err);

    if (c.signature || c.id) {
      ControlID id{c.signature, c.id};
      err = SetControlID(ctl, &id);
      if (err != noErr) return failed(c, "the ID", err);
    }
    if (c.commandID && (err = SetControlCommandID(ctl, c.commandID)) != noErr) return failed(c, "the command", err);
    if (!titleTaken && !c.title.empty() &&
        (err = SetControlTitleWithCFString(ctl, makeString(c.title).get())) != noErr) {
      return failed(c, "the title", err);
    }
    if (c.size != nib::ControlSize::System) {
      ControlFontStyleRec style{};
      style.flags = kControlUseFontMask;
      style.font = c.size == nib::ControlSize::Small ? kControlFontSmallSystemFont : kControlFontMiniSystemFont;
      if ((err = SetControlFontStyle(ctl, &style)) != noErr) return failed(c, "the size", err);
    }
    if (c.kind == nib::Kind::EditText) {
      Boolean singleLine = !c.multiline;
      err = SetControlData(ctl, 0, kControlEditTextSingleLineTag, sizeof singleLine, &singleLine);
      if (err != noErr) return failed(c, "the line mode", err);
    }
    if (c.menu) {
      MenuRef menu = nullptr;
      if ((err = buildMenu(*c.menu, &menu)) != noErr) return failed(c, "the menu", err);
      ResType tag = c.kind == nib::Kind::BevelButton ? ResType{kControlBevelButtonMenuRefTag}
                                                             : ResType{kControlPopupButtonMenuRefTag};
      err = SetControlData(ctl, 0, tag, sizeof menu, &menu);
      ReleaseMenu(menu);  // the control holds its own reference
      if (err != noErr) return failed(c, "the menu", err);
    }
    if (!c.image.empty() && (err = showImage(c, ctl)) != noErr) return failed(c, "the image", err);
    for (const auto& p : c.properties) {
      static const UInt8 kNoBytes = 0;
      err = SetControlProperty(ctl, p.creator, p.tag, p.value.size(), p.value.empty() ? &kNoBytes : p.value.data());
      if (err != noErr) return failed(c, "a property", err);
    }
    for (const auto& child : c.children) {
      if ((err = control(child, ctl)) != noErr) return err;
    }
    // After the children, so that a radio group or tabs value reaches the
    // buttons and panes; minimum and maximum before the value, which the
    // toolkit clamps to them.
    if (c.minimum) SetControl32BitMinimum(ctl, *c.minimum);
    if (c.maximum) SetControl32BitMaximum(ctl, *c.maximum);
    if (c.value) SetControl32BitValue(ctl, *c.value);
    if (!c.visible) HideControl(ctl);
    if (!c.enabled && (err = DisableControl(ctl)) != noErr) return failed(c, "disabling", err);
    if (!c.active && (err = DeactivateControl(ctl)) != noErr) return failed(c, "deactivating", err);
    if (c.isDefault && (err = SetWindowDefaultButton(window_, ctl)) != noErr) return failed(c, "the default", err);
    if (c.isCancel && (err = SetWindowCancelButton(window_, ctl)) != noErr) return failed(c, "the cancel", err);
    return noErr;
  }

  // The control shows the bundle's image c.image; a missing one is said on
  // standard error and leaves the control as it is.
  OSStatus showImage(const nib::ControlDesc& c, ControlRef ctl) const {
    CGImageRef image = nibImage(nib_.bundle.get(), c.image);
    if (!image) {
      std::fprintf(stderr,
                   "CreateWindowFromNib: nib \"%s\" window \"%s\": image \"%s\" of control %s %d (line %d) is not "
                   "a picture of the bundle\n",
                   nib_.name.c_str(), desc_.name.c_str(), c.image.c_str(), nib::fourCharText(c.signature).c_str(),
                   static_cast<int>(c.id), c.line);
      return noErr;
    }
    if (c.kind == nib::Kind::ImageView) return HIImageViewSetImage(ctl, image);
    ControlButtonContentInfo content{};
    content.contentType = kControlContentCGImageRef;
    content.u.imageRef = image;
    ResType tag = c.kind == nib::Kind::ImageWell ? ResType{kControlImageWellContentTag}
                                                 : ResType{kControlBevelButtonContentTag};
    return SetControlData(ctl, 0, tag, sizeof content, &content);
  }

  // Creates the control of c's kind at its window-relative bounds inside
  // parent (NULL: the window's content). *titleTaken tells whether the
  // creation already set c.title.
  // The list columns of a data browser, in order.
  static OSStatus addColumns(const nib::ControlDesc& c, ControlRef browser) {
    static const std::map<nib::ColumnType, DataBrowserPropertyType> types = {
        {nib::ColumnType::Text, kDataBrowserTextType},         {nib::ColumnType::IconAndText, kDataBrowserIconAndTextType},
        {nib::ColumnType::Icon, kDataBrowserIconType},         {nib::ColumnType::CheckBox, kDataBrowserCheckboxType},
        {nib::ColumnType::Popup, kDataBrowserPopupMenuType},   {nib::ColumnType::Progress, kDataBrowserProgressBarType},
        {nib::ColumnType::Date, kDataBrowserDateTimeType}};
    for (const nib::ColumnDesc& col : c.columns) {
      DataBrowserListViewColumnDesc d{};
      d.propertyDesc.propertyID = col.property;
      d.propertyDesc.propertyType = types.at(col.type);
      d.propertyDesc.propertyFlags = col.flags;
      StringRef title = makeString(col.title);
      d.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
      d.headerBtnDesc.minimumWidth = static_cast<UInt16>(std::max<SInt16>(0, col.minWidth.value_or(0)));
      d.headerBtnDesc.maximumWidth = static_cast<UInt16>(std::max<SInt16>(0, col.maxWidth.value_or(0)));
      d.headerBtnDesc.titleString = title.get();
      d.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
      OSStatus err = AddDataBrowserListViewColumn(browser, &d, kDataBrowserListViewAppendColumn);
      if (err == noErr && col.width)
        err = SetDataBrowserTableViewNamedColumnWidth(browser, col.property,
                                                      static_cast<UInt16>(std::max<SInt16>(0, *col.width)));
      if (err != noErr) return err;
    }
    return noErr;
  }

  OSStatus create(const nib::ControlDesc& c, ControlRef parent, ControlRef* out, bool* titleTaken) {
    using K = nib::Kind;
    const Rect r = toRect(c.bounds);
    const StringRef title = makeString(c.title);
    const CFStringRef t = title.get();
    const SInt32 value = c.value.value_or(0);
    const SInt32 minimum = c.minimum.value_or(0);
    const SInt32 maximum = c.maximum.value_or(100);
    *titleTaken = true;
    bool windowless = false;  // made outside the window, added to it below
    OSStatus err = noErr;
    WindowRef w = window_;
    switch (c.kind) {
      case K::UserPane:
        *titleTaken = false;
        err = CreateUserPaneControl(w, &r, kControlSupportsEmbedding, out);
        break;
      case K::PushButton:
        err = CreatePushButtonControl(w, &r, t, out);
        break;
      case K::BevelButton: {
        ControlButtonContentInfo content{};
        content.contentType = kControlContentTextOnly;
        ControlBevelButtonBehavior behavior = c.behavior == nib::BevelBehavior::Toggle   ? kControlBehaviorToggles
                                              : c.behavior == nib::BevelBehavior::Sticky ? kControlBehaviorSticky
                                                                                         : kControlBehaviorPushbutton;
        err = CreateBevelButtonControl(w, &r, t, kControlBevelButtonNormalBevel, behavior, &content, 0, 0,
                                       kControlBevelButtonMenuOnBottom, out);
        break;
      }
      case K::CheckBox:
        err = CreateCheckBoxControl(w, &r, t, value, true, out);
        break;
      case K::RadioButton:
        err = CreateRadioButtonControl(w, &r, t, value, true, out);
        break;
      case K::RadioGroup:
        *titleTaken = false;
        err = CreateRadioGroupControl(w, &r, out);
        break;
      case K::PopupButton:
        err = CreatePopupButtonControl(w, &r, t, kNoMenuID, false, 0, teFlushDefault, normal, out);
        break;
      case K::StaticText:
        err = CreateStaticTextControl(w, &r, t, nullptr, out);
        break;
      case K::EditText:
        err = CreateEditUnicodeTextControl(w, &r, t, c.password, nullptr, out);
        break;
      case K::LittleArrows:
        *titleTaken = false;
        err = CreateLittleArrowsControl(w, &r, value, minimum, maximum, c.increment, out);
        break;
      case K::Slider:
        *titleTaken = false;
        err = CreateSliderControl(w, &r, value, minimum, maximum, kControlSliderPointsDownOrRight, 0, true, nullptr,
                                  out);
        break;
      case K::Tabs: {
        *titleTaken = false;
        std::vector<StringRef> names;
        std::vector<ControlTabEntry> entries;
        for (const auto& tab : c.tabs) names.push_back(makeString(tab));
        for (const auto& name : names) entries.push_back(ControlTabEntry{nullptr, name.get(), true});
        ControlTabSize size = c.size == nib::ControlSize::Small  ? kControlTabSizeSmall
                              : c.size == nib::ControlSize::Mini ? kControlTabSizeMini
                                                                 : kControlTabSizeLarge;
        err = CreateTabsControl(w, &r, size, kControlTabDirectionNorth, static_cast<UInt16>(entries.size()),
                                entries.empty() ? nullptr : entries.data(), out);
        break;
      }
      case K::GroupBox:
        err = CreateGroupBoxControl(w, &r, t, true, out);
        break;
      case K::Separator:
        *titleTaken = false;
        err = CreateSeparatorControl(w, &r, out);
        break;
      case K::ImageWell: {
        *titleTaken = false;
        ControlButtonContentInfo content{};
        content.contentType = kControlNoContent;
        err = CreateImageWellControl(w, &r, &content, out);
        break;
      }
      case K::ImageView:
        *titleTaken = false;
        windowless = true;
        err = HIImageViewCreate(nullptr, out);
        break;
      case K::Progress:
        *titleTaken = false;
        err = CreateProgressBarControl(w, &r, value, minimum, maximum, c.indeterminate, out);
        break;
      case K::ChasingArrows:
        *titleTaken = false;
        err = CreateChasingArrowsControl(w, &r, out);
        break;
      case K::Disclosure:
        err = CreateDisclosureTriangleControl(w, &r, kControlDisclosureTrianglePointDefault, t, value,
                                              !c.title.empty(), true, out);
        break;
      case K::SearchField: {
        HIRect frame = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
        windowless = true;
        err = HISearchFieldCreate(&frame, kHISearchFieldAttributesCancel, nullptr, nullptr, out);
        break;
      }
      case K::ComboBox: {
        HIRect frame = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
        windowless = true;
        err = HIComboBoxCreate(&frame, c.title.empty() ? nullptr : t, nullptr, nullptr, kHIComboBoxStandardAttributes,
                               out);
        break;
      }
      case K::DataBrowser:
        err = CreateDataBrowserControl(w, &r, kDataBrowserListView, out);
        if (err == noErr) err = addColumns(c, *out);
        break;
      case K::Clock: {
        ControlClockType type = kControlClockTypeHourMinute;
        switch (c.clock) {
          case nib::ClockType::HourMinute: type = kControlClockTypeHourMinute; break;
          case nib::ClockType::HourMinuteSecond: type = kControlClockTypeHourMinuteSecond; break;
          case nib::ClockType::MonthDayYear: type = kControlClockTypeMonthDayYear; break;
          case nib::ClockType::MonthYear: type = kControlClockTypeMonthYear; break;
        }
        err = CreateClockControl(w, &r, type, kControlClockNoFlags, out);
        break;
      }
      case K::ScrollView:
        // Kinds the toolkit does not make yet: a user pane holds their place
        // (ID, command, bounds, title, properties and children), so that
        // code finding them by ID still finds a control.
        *titleTaken = false;
        std::fprintf(stderr,
                     "CreateWindowFromNib: nib \"%s\" window \"%s\": control %s %d (line %d) is a user pane: the "
                     "toolkit has no %s yet\n",
                     nib_.name.c_str(), desc_.name.c_str(), nib::fourCharText(c.signature).c_str(), static_cast<int>(c.id),
                     c.line, nib::kindName(c.kind));
        err = CreateUserPaneControl(w, &r, kControlSupportsEmbedding, out);
        break;
    }
    if (err != noErr) return err;
    if ((err = place(*out, parent, windowless, r)) != noErr) return err;
    if (c.kind == K::SearchField && !c.title.empty()) err = HIViewSetText(*out, t);
    return err;
  }

  // Puts a new control into parent (NULL: the window's content view) at
  // its window-relative bounds. Embedding keeps a view's frame relative to
  // its superview in a compositing window, so the bounds are set after it.
  // A view made without a window that cannot be added is disposed of.
  OSStatus place(ControlRef ctl, ControlRef parent, bool windowless, const Rect& r) {
    OSStatus err = noErr;
    if (windowless) {
      HIViewRef container = parent;
      if (!container) err = HIViewFindByID(HIViewGetRoot(window_), kHIViewWindowContentID, &container);
      if (err == noErr) err = HIViewAddSubview(container, ctl);
      if (err != noErr) {
        DisposeControl(ctl);
        return err;
      }
    } else if (parent) {
      if ((err = EmbedControl(ctl, parent)) != noErr) return err;
    }
    SetControlBounds(ctl, &r);
    return noErr;
  }

  const OpaqueIBNibRef& nib_;
  const nib::WindowDesc& desc_;
  WindowRef window_ = nullptr;
};

std::string utf8(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string(); }

// The common part of CreateWindowFromNib and CreateMenuFromNib: checks the
// arguments, finds the named object of the nib and builds it into *out.
template <typename Out, typename Find, typename Build>
OSStatus fromNib(const char* caller, const char* what, IBNibRef ref, CFStringRef name, Out* out, Find find,
                 Build build) {
  if (out) *out = nullptr;
  if (!name || !out) return paramErr;
  std::shared_ptr<OpaqueIBNibRef> nib = findNib(ref);
  if (!nib) return paramErr;
  const std::string wanted = utf8(name);
  const auto* desc = find(*nib, wanted);
  if (!desc) {
    std::fprintf(stderr, "%s: nib \"%s\" has no %s \"%s\"\n", caller, nib->name.c_str(), what, wanted.c_str());
    return kIBCarbonRuntimeCantFindObject;
  }
  return build(*nib, *desc, out);
}

}  // namespace

extern "C" {

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName, IBNibRef* outNibRef) {
  if (outNibRef) *outNibRef = nullptr;
  if (!inBundle || !inNibName || !outNibRef) return paramErr;
  const std::string name = utf8(inNibName);
  auto url = cf::Ref<const __CFURL>::adopt(CFBundleCopyResourceURL(inBundle, inNibName, CFSTR("nib"), nullptr));
  UInt8 path[PATH_MAX];
  if (!url || !CFURLGetFileSystemRepresentation(url.get(), true, path, sizeof path)) {
    std::fprintf(stderr, "CreateNibReferenceWithCFBundle: the bundle has no nib \"%s\"\n", name.c_str());
    return kIBCarbonRuntimeCantFindNibFile;
  }
  auto nib = std::make_shared<OpaqueIBNibRef>();
  nib->name = name;
  nib->path = reinterpret_cast<const char*>(path);
  nib->bundle = cf::Ref<__CFBundle>::retain(inBundle);
  std::string error;
  nib->desc = parsedNib(nib->path, error);
  if (!nib->desc) {
    std::fprintf(stderr, "CreateNibReferenceWithCFBundle: nib \"%s\" cannot be used: %s\n", name.c_str(),
                 error.c_str());
    return coreFoundationUnknownErr;
  }
  IBNibRef ref = nib.get();
  {
    std::lock_guard<std::mutex> lock(nibMutex);
    liveNibs()[ref] = std::move(nib);
  }
  *outNibRef = ref;
  return noErr;
}

OSStatus CreateNibReference(CFStringRef inNibName, IBNibRef* outNibRef) {
  if (outNibRef) *outNibRef = nullptr;
  if (!inNibName || !outNibRef) return paramErr;
  CFBundleRef main = CFBundleGetMainBundle();
  if (!main) {
    std::fprintf(stderr, "CreateNibReference: there is no main bundle for nib \"%s\"\n", utf8(inNibName).c_str());
    return kIBCarbonRuntimeCantFindNibFile;
  }
  return CreateNibReferenceWithCFBundle(main, inNibName, outNibRef);
}

void DisposeNibReference(IBNibRef inNibRef) {
  std::shared_ptr<OpaqueIBNibRef> gone;  // freed after the lock is released
  std::lock_guard<std::mutex> lock(nibMutex);
  auto it = liveNibs().find(inNibRef);
  if (it == liveNibs().end()) return;
  gone = std::move(it->second);
  liveNibs().erase(it);
}

OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName, WindowRef* outWindow) {
  return fromNib(
      "CreateWindowFromNib", "window", inNibRef, inName, outWindow,
      [](const OpaqueIBNibRef& nib, const std::string& name) { return nib.desc->findWindow(name); },
      [](const OpaqueIBNibRef& nib, const ui::nib::WindowDesc& desc, WindowRef* out) {
        return WindowBuilder(nib, desc).build(out);
      });
}

OSStatus CreateMenuFromNib(IBNibRef inNibRef, CFStringRef inName, MenuRef* outMenuRef) {
  return fromNib(
      "CreateMenuFromNib", "menu", inNibRef, inName, outMenuRef,
      [](const OpaqueIBNibRef& nib, const std::string& name) { return nib.desc->findMenu(name); },
      [](const OpaqueIBNibRef&, const ui::nib::MenuDesc& desc, MenuRef* out) { return buildMenu(desc, out); });
}

}  // extern "C"
