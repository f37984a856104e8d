// Internal to the platform library: the nib file format and its parsed form.
// Not for the product's code, which uses the C interface of ui/Nib.h.
//
// NIB FILES
// =========
// A nib is one XML file, <bundle>/Contents/Resources/English.lproj/NAME.nib,
// holding windows (each with its nested controls) and menus. Example:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <nib>
//     <window name="Window" title="Paper Size" bounds="100 100 280 420"
//             class="movablemodal" attributes="standardhandler compositing">
//       <control kind="userpane" signature="VPDE" id="1" bounds="10 10 170 310">
//         <control kind="statictext" signature="VPDE" id="100"
//                  bounds="20 20 36 120" text="Width:"/>
//         <control kind="edittext" signature="VPDE" id="101" bounds="20 130 36 200">
//           <property creator="VPDE" tag="Vlen" type="int32" value="6"/>
//         </control>
//         <control kind="popupbutton" signature="VPDE" id="102" command="Vpsz"
//                  bounds="50 20 70 200" value="2">
//           <menu>
//             <item text="Letter" command="Ltr " refcon="1"/>
//             <item text="A4" command="A4  " refcon="-2147483648"/>
//             <item separator="true"/>
//             <item text="Custom..." command="Cust" disabled="true"/>
//           </menu>
//         </control>
//         <control kind="pushbutton" signature="VPDE" id="1000" command="ok  "
//                  bounds="130 220 150 300" title="OK" default="true"/>
//       </control>
//     </window>
//     <menu name="Finishing" title="Finishing" id="200">
//       <item text="Staple" command="Stp1"/>
//     </menu>
//   </nib>
//
// The root element is <nib>; its children are <window> and <menu> elements.
// Comments are allowed anywhere; text other than white space, processing
// instructions, CDATA, entity references and a DOCTYPE are not. Every
// element and attribute not listed below is an error, and so is an attribute
// given to a control kind it does not apply to.
//
// Values
//   number      decimal with an optional sign, or 0x followed by hex digits,
//               which give the bit pattern (0xFFFFFFFF in a 32-bit signed
//               field is -1). No white space. Each field has a range (SInt16,
//               SInt32, UInt32) and a number outside it is an error.
//   four-char   exactly four printable ASCII bytes ("VPDE", "ok  "), the
//               same in single quotes ("'ok  '"), or 0x and one to eight hex
//               digits ("0x4F4B2020"). A code that itself begins with "0x"
//               must be written quoted.
//   bool        "true" or "false".
//   bounds      four SInt16 numbers separated by white space: top left
//               bottom right, with bottom >= top and right >= left.
//
// <window>  name (required, unique in the nib), title, bounds (required: the
//           content region in global coordinates), class (document, plain,
//           alert, movablealert, modal, movablemodal, floating, utility,
//           sheet, toolbar; default document), attributes (names separated
//           by white space: closebox, collapsebox, fullzoom, horizontalzoom,
//           verticalzoom, resizable, liveresize, toolbarbutton, sidetitlebar,
//           noshadow, compositing, standardhandler, asyncdrag,
//           hideonsuspend, inwindowmenu, noactivates, ignoreclicks,
//           standarddocument (closebox collapsebox fullzoom resizable)).
//           Children: <control>. Windows are created invisible.
//
// <control> kind (required, below), signature and id (the control ID: a
//           four-char code and an SInt32; default 0 each), command (the
//           command ID, four-char), bounds (required; WINDOW-relative, as
//           GetControlBounds answers, also for nested controls), title or
//           text (the same field: a button's title, a text control's text;
//           not both), value, minimum, maximum (SInt32; when absent the
//           kind's own default stays; minimum <= maximum and, when all three
//           are given, the value within them), visible, enabled, active
//           (bool, default true).
//           Children: <control> (only in userpane, groupbox, tabs,
//           radiogroup (radiobutton only) and scrollview), <property>,
//           <menu> (popupbutton, bevelbutton: at most one), <tab> (tabs),
//           <column> (databrowser).
//   Kinds and the attributes that only they take:
//     userpane, pushbutton (default, cancel: bool, at most one of each per
//     window), bevelbutton (behavior: push | toggle | sticky; image),
//     checkbox, radiobutton, radiogroup (value: the 1-based selected
//     radio button), popupbutton (value: the 1-based selected item),
//     statictext, edittext (password, multiline: bool), littlearrows
//     (increment: SInt32, default 1), slider, tabs (value: the 1-based
//     selected tab), groupbox, separator, imagewell (image), imageview
//     (image), progress (indeterminate: bool), chasingarrows, disclosure,
//     searchfield, combobox, databrowser, scrollview (horizontal, vertical:
//     bool, default true), clock (clock: hourminute | hourminutesecond |
//     monthdayyear | monthyear, default hourminute).
//   size (system | small | mini, default system: the control's font, and
//     the tab size of tabs) applies to pushbutton, bevelbutton, checkbox,
//     radiobutton, popupbutton, statictext, edittext, littlearrows, slider,
//     tabs, groupbox, progress, chasingarrows, disclosure, searchfield,
//     combobox and clock. image names a resource of the bundle.
//   value, minimum and maximum apply to the kinds that hold a value:
//     userpane, pushbutton, bevelbutton, checkbox, radiobutton, radiogroup,
//     popupbutton, littlearrows, slider, tabs, progress, disclosure.
//     littlearrows, slider and progress without them start at 0 within
//     0 to 100; the other kinds keep the toolkit's defaults.
//   Made by CreateWindowFromNib: an edittext is single-line unless
//   multiline; a searchfield has a cancel button and its text; a disclosure
//   triangle draws its title when it has one; a clock is an editable
//   clock of its type (no flags). scrollview is not made by the toolkit
//   yet: a user pane with
//   the control's ID, command, bounds, title, properties and children
//   stands in their place, with a line on standard error. image is the
//   control's content (an image view's image), read from the bundle's
//   resources; one the bundle lacks is said on standard error.
//
// <property> creator, tag (four-char, required; one per creator and tag on a
//            control), type (required: string, int32, uint32, bool, float,
//            data, ostype), value (required): the control property set with
//            SetControlProperty. Its bytes: string the UTF-8 text without a
//            terminating NUL; int32 an SInt32; uint32 a UInt32; bool one
//            byte 0 or 1; float a Float32; data hex digit pairs (white space
//            between pairs allowed); ostype a four-char code as an OSType.
// <tab>      title (required): one tab of a tabs control, in order.
// <column>   property (four-char, required, unique in the list), type
//            (required: text, icontext, icon, checkbox, popup, progress,
//            date), title, width, minwidth, maxwidth (SInt16), flags (UInt32
//            data browser property flags): one list column.
// <menu>     name (required and unique for a <menu> child of <nib>, not
//            allowed elsewhere), title, id (SInt16 menu ID, default 0).
//            Children: <item>.
// <item>     text (required unless separator), command (four-char), refcon
//            (an SInt32 number or a four-char code, stored sign-extended in
//            the pointer-sized reference constant), separator, disabled
//            (bool, default false). Children: at most one <menu>, the
//            item's submenu.
//
// Errors name the file and the line: "PDE_Shell.nib:12: unknown control kind
// \"buton\"". The parser reads no DTD, substitutes no entities and makes no
// network access.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/MacTypes.h"

namespace ui::nib {

// Top, left, bottom, right, as a QuickDraw rectangle.
struct Bounds {
  SInt16 top = 0;
  SInt16 left = 0;
  SInt16 bottom = 0;
  SInt16 right = 0;
  bool operator==(const Bounds&) const = default;
};

struct MenuDesc;

struct MenuItemDesc {
  std::string text;
  OSType commandID = 0;
  intptr_t refCon = 0;  // sign-extended from the nib's 32-bit value
  bool separator = false;
  bool disabled = false;
  std::vector<MenuDesc> submenu;  // empty, or the one submenu
  int line = 0;
};

struct MenuDesc {
  std::string name;  // top-level menus only
  std::string title;
  SInt16 id = 0;
  std::vector<MenuItemDesc> items;
  int line = 0;
};

enum class PropertyType { String, Int32, UInt32, Bool, Float, Data, OSType };

struct PropertyDesc {
  OSType creator = 0;
  OSType tag = 0;
  PropertyType type = PropertyType::Int32;
  std::vector<UInt8> value;  // the bytes handed to SetControlProperty
  int line = 0;
};

enum class ColumnType { Text, IconAndText, Icon, CheckBox, Popup, Progress, Date };

struct ColumnDesc {
  OSType property = 0;
  ColumnType type = ColumnType::Text;
  std::string title;
  std::optional<SInt16> width;
  std::optional<SInt16> minWidth;
  std::optional<SInt16> maxWidth;
  UInt32 flags = 0;
  int line = 0;
};

enum class Kind {
  UserPane,
  PushButton,
  BevelButton,
  CheckBox,
  RadioButton,
  RadioGroup,
  PopupButton,
  StaticText,
  EditText,
  LittleArrows,
  Slider,
  Tabs,
  GroupBox,
  Separator,
  ImageWell,
  ImageView,
  Progress,
  ChasingArrows,
  Disclosure,
  SearchField,
  ComboBox,
  DataBrowser,
  ScrollView,
  Clock,
};

// The kind's name in nib files ("pushbutton").
const char* kindName(Kind kind);
// A four-char code for messages: 'VPDE', with ? for unprintable bytes.
std::string fourCharText(OSType code);

enum class ControlSize { System, Small, Mini };
enum class BevelBehavior { Push, Toggle, Sticky };
enum class ClockType { HourMinute, HourMinuteSecond, MonthDayYear, MonthYear };

struct ControlDesc {
  Kind kind = Kind::UserPane;
  OSType signature = 0;
  SInt32 id = 0;
  OSType commandID = 0;
  Bounds bounds;  // window-relative
  std::string title;
  std::optional<SInt32> value;
  std::optional<SInt32> minimum;
  std::optional<SInt32> maximum;
  bool visible = true;
  bool enabled = true;
  bool active = true;

  // Kind-specific.
  ControlSize size = ControlSize::System;
  bool isDefault = false;  // pushbutton
  bool isCancel = false;   // pushbutton
  bool password = false;   // edittext
  bool multiline = false;  // edittext
  BevelBehavior behavior = BevelBehavior::Push;
  std::string image;  // bevelbutton, imagewell, imageview
  SInt32 increment = 1;  // littlearrows
  bool indeterminate = false;  // progress
  bool horizontalScroll = true;  // scrollview
  bool verticalScroll = true;    // scrollview
  ClockType clock = ClockType::HourMinute;
  std::vector<std::string> tabs;     // tabs
  std::vector<ColumnDesc> columns;   // databrowser
  std::optional<MenuDesc> menu;      // popupbutton, bevelbutton

  std::vector<PropertyDesc> properties;
  std::vector<ControlDesc> children;
  int line = 0;
};

enum class WindowType { Document, Plain, Alert, MovableAlert, Modal, MovableModal, Floating, Utility, Sheet, Toolbar };

// Window attribute bits of WindowDesc::attributes; the values are the
// toolkit's window attribute bits.
enum WindowAttribute : UInt32 {
  kAttrCloseBox = 1u << 0,
  kAttrHorizontalZoom = 1u << 1,
  kAttrVerticalZoom = 1u << 2,
  kAttrFullZoom = kAttrHorizontalZoom | kAttrVerticalZoom,
  kAttrCollapseBox = 1u << 3,
  kAttrResizable = 1u << 4,
  kAttrSideTitlebar = 1u << 5,
  kAttrToolbarButton = 1u << 6,
  kAttrNoActivates = 1u << 17,
  kAttrCompositing = 1u << 19,
  kAttrNoShadow = 1u << 21,
  kAttrAsyncDrag = 1u << 23,
  kAttrHideOnSuspend = 1u << 24,
  kAttrStandardHandler = 1u << 25,
  kAttrInWindowMenu = 1u << 27,
  kAttrLiveResize = 1u << 28,
  kAttrIgnoreClicks = 1u << 29,
  kAttrStandardDocument = kAttrCloseBox | kAttrFullZoom | kAttrCollapseBox | kAttrResizable,
};

struct WindowDesc {
  std::string name;
  std::string title;
  Bounds bounds;  // content region, global coordinates
  WindowType windowClass = WindowType::Document;
  UInt32 attributes = 0;  // WindowAttribute bits
  std::vector<ControlDesc> controls;
  int line = 0;
};

struct NibDesc {
  std::vector<WindowDesc> windows;
  std::vector<MenuDesc> menus;  // top-level menus, for CreateMenuFromNib

  const WindowDesc* findWindow(const std::string& name) const;
  const MenuDesc* findMenu(const std::string& name) const;
};

// Reads the nib file at path. On failure answers false with error set to
// "FILE:LINE: message" (FILE is the file name without its folder) and out
// left empty.
bool parseNib(const std::string& path, NibDesc& out, std::string& error);
// The same for a nib held in memory; fileName stands for the file in the
// messages.
bool parseNibMemory(const char* data, size_t size, const std::string& fileName, NibDesc& out, std::string& error);

}  // namespace ui::nib
