// The nib file reader: XML (libxml2) to NibDesc. The format is documented in
// ui/NibFormat.h.
#include "platform/ui/NibFormat.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace ui::nib {
namespace {

// A nib larger than this is refused before parsing.
constexpr size_t kMaxNibBytes = 16u << 20;
// Deeper nesting of controls is refused (libxml2 limits element depth too).
constexpr int kMaxControlDepth = 64;

// Ties a kind to its spelling in nib files. The table below is searched both ways: control() goes
// from name to kind, kindName() from kind to name.
struct KindInfo {
  Kind kind;
  const char* name;
};

// Both lookups compare entries one by one, so the order here is free. A kind left out could not be
// written in a nib, and kindName() would answer "?" for it.
constexpr KindInfo kKinds[] = {
    {Kind::UserPane, "userpane"},       {Kind::PushButton, "pushbutton"},
    {Kind::BevelButton, "bevelbutton"}, {Kind::CheckBox, "checkbox"},
    {Kind::RadioButton, "radiobutton"}, {Kind::RadioGroup, "radiogroup"},
    {Kind::PopupButton, "popupbutton"}, {Kind::StaticText, "statictext"},
    {Kind::EditText, "edittext"},       {Kind::LittleArrows, "littlearrows"},
    {Kind::Slider, "slider"},           {Kind::Tabs, "tabs"},
    {Kind::GroupBox, "groupbox"},       {Kind::Separator, "separator"},
    {Kind::ImageWell, "imagewell"},     {Kind::ImageView, "imageview"},
    {Kind::Progress, "progress"},       {Kind::ChasingArrows, "chasingarrows"},
    {Kind::Disclosure, "disclosure"},   {Kind::SearchField, "searchfield"},
    {Kind::ComboBox, "combobox"},       {Kind::DataBrowser, "databrowser"},
    {Kind::ScrollView, "scrollview"},   {Kind::Clock, "clock"},
};

// A set of control kinds, one bit per kind.
using KindMask = uint32_t;
// The enumerator's position is the bit number: UserPane is bit 0 and Clock, the last of 24, is bit
// 23. The 32-bit mask therefore has room for eight more kinds; beyond that KindMask must be
// widened.
constexpr KindMask bit(Kind k) { return KindMask{1} << static_cast<int>(k); }
// Folds the bits of its arguments together, so kinds(PopupButton, BevelButton) is 1<<6 | 1<<2 =
// 0x44. At least one kind is needed, since an empty fold over | does not compile.
template <typename... K>
constexpr KindMask kinds(K... k) {
  return (bit(k) | ...);
}

using CK = Kind;
// Masks such as this one decide which attributes control() takes. An attribute outside its mask
// stays untaken and is then refused by Element::finish(), so adding a kind here is enough to let
// it carry value, minimum and maximum.
constexpr KindMask kValueKinds =
    kinds(CK::UserPane, CK::PushButton, CK::BevelButton, CK::CheckBox, CK::RadioButton, CK::RadioGroup,
          CK::PopupButton, CK::LittleArrows, CK::Slider, CK::Tabs, CK::Progress, CK::Disclosure);
constexpr KindMask kSizeKinds =
    kinds(CK::PushButton, CK::BevelButton, CK::CheckBox, CK::RadioButton, CK::PopupButton, CK::StaticText,
          CK::EditText, CK::LittleArrows, CK::Slider, CK::Tabs, CK::GroupBox, CK::Progress, CK::ChasingArrows,
          CK::Disclosure, CK::SearchField, CK::ComboBox, CK::Clock);
// A nested <control> under a kind not in this set is reported as an unknown element. For
// RadioGroup, control() further limits the children to radio buttons.
constexpr KindMask kContainerKinds = kinds(CK::UserPane, CK::GroupBox, CK::Tabs, CK::RadioGroup, CK::ScrollView);
constexpr KindMask kMenuKinds = kinds(CK::PopupButton, CK::BevelButton);

// One row of a word-to-value table. Element::namedValue() searches such tables and, when no row
// matches, lists the names in table order as the choices in the error message.
template <typename E>
struct NamedValue {
  const char* name;
  E value;
};

constexpr NamedValue<ControlSize> kSizes[] = {
    {"system", ControlSize::System}, {"small", ControlSize::Small}, {"mini", ControlSize::Mini}};
constexpr NamedValue<BevelBehavior> kBehaviors[] = {
    {"push", BevelBehavior::Push}, {"toggle", BevelBehavior::Toggle}, {"sticky", BevelBehavior::Sticky}};
constexpr NamedValue<ClockType> kClockTypes[] = {{"hourminute", ClockType::HourMinute},
                                                 {"hourminutesecond", ClockType::HourMinuteSecond},
                                                 {"monthdayyear", ClockType::MonthDayYear},
                                                 {"monthyear", ClockType::MonthYear}};
constexpr NamedValue<PropertyType> kPropertyTypes[] = {
    {"string", PropertyType::String}, {"int32", PropertyType::Int32}, {"uint32", PropertyType::UInt32},
    {"bool", PropertyType::Bool},     {"float", PropertyType::Float}, {"data", PropertyType::Data},
    {"ostype", PropertyType::OSType}};
constexpr NamedValue<ColumnType> kColumnTypes[] = {
    {"text", ColumnType::Text},         {"icontext", ColumnType::IconAndText}, {"icon", ColumnType::Icon},
    {"checkbox", ColumnType::CheckBox}, {"popup", ColumnType::Popup},          {"progress", ColumnType::Progress},
    {"date", ColumnType::Date}};
constexpr NamedValue<WindowType> kWindowClasses[] = {
    {"document", WindowType::Document},         {"plain", WindowType::Plain},
    {"alert", WindowType::Alert},               {"movablealert", WindowType::MovableAlert},
    {"modal", WindowType::Modal},               {"movablemodal", WindowType::MovableModal},
    {"floating", WindowType::Floating},         {"utility", WindowType::Utility},
    {"sheet", WindowType::Sheet},               {"toolbar", WindowType::Toolbar}};
// The values found here are ORed together by window(), so one word may stand for several bits
// (fullzoom, standarddocument) and naming a bit twice changes nothing.
constexpr NamedValue<UInt32> kWindowAttributes[] = {
    {"closebox", kAttrCloseBox},
    {"collapsebox", kAttrCollapseBox},
    {"fullzoom", kAttrFullZoom},
    {"horizontalzoom", kAttrHorizontalZoom},
    {"verticalzoom", kAttrVerticalZoom},
    {"resizable", kAttrResizable},
    {"liveresize", kAttrLiveResize},
    {"toolbarbutton", kAttrToolbarButton},
    {"sidetitlebar", kAttrSideTitlebar},
    {"noshadow", kAttrNoShadow},
    {"compositing", kAttrCompositing},
    {"standardhandler", kAttrStandardHandler},
    {"asyncdrag", kAttrAsyncDrag},
    {"hideonsuspend", kAttrHideOnSuspend},
    {"inwindowmenu", kAttrInWindowMenu},
    {"noactivates", kAttrNoActivates},
    {"ignoreclicks", kAttrIgnoreClicks},
    {"standarddocument", kAttrStandardDocument},
};

// Thrown inside the parser only; parseNibMemory turns it into the error
// string.
struct ParseError {
  // 1-based; lineOf() supplies it and never answers less than 1.
  int line;
  std::string message;
};

// Control bytes become '?' so that a value containing a line break cannot split the message. The
// cast to unsigned matters: where char is signed, the bytes of a UTF-8 sequence are negative and
// would otherwise be replaced too.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Integers: decimal with optional sign in [min, max], or 0x hex of at most
// `bits` bits read as a bit pattern (two's complement for signed fields).
std::optional<int64_t> parseInteger(std::string_view text, int bits, bool isSigned) {
  // The caller passes the width of the target field, 16 or 32 here. The limits are computed in 64
  // bits, so even 1 << 32 does not overflow.
  if (text.empty()) return std::nullopt;
  const int64_t min = isSigned ? -(int64_t{1} << (bits - 1)) : 0;
  const int64_t max = isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
  // A bare "0x" has only two characters and falls through to the decimal branch, where parsing
  // stops at the 'x' and the text is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    // The value is limited, not the number of digits: 0x0000FFFF is accepted for a 16-bit field,
    // 0x10000 is not.
    if (v > (uint64_t{1} << bits) - 1) return std::nullopt;
    // Maps the upper half of the bit patterns to negative numbers. With 16 bits, 0xFFFF is 65535 -
    // 65536 = -1 and 0x8000 is -32768.
    if (isSigned && v > static_cast<uint64_t>(max)) return static_cast<int64_t>(v) - (int64_t{1} << bits);
    return static_cast<int64_t>(v);
  }
  size_t start = (text[0] == '+') ? 1 : 0;  // from_chars takes '-' but not '+'
  // Refuses a lone "+" and also "+-5", which from_chars would read as -5 once the plus sign is
  // skipped.
  if (start == 1 && (text.size() == 1 || text[1] == '-')) return std::nullopt;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data() + start, text.data() + text.size(), v, 10);
  // The end pointer must reach the end of the text, so "12px" and "12 " fail. A number too large
  // for 64 bits fails through ec before the range check is reached.
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  if (v < min || v > max) return std::nullopt;
  return v;
}

std::optional<OSType> parseFourCharCode(std::string_view text) {
  // Tested first, so the unquoted four characters "0x41" mean the number 0x41 and not four
  // letters.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Ten characters are the prefix and eight digits. Longer text is refused even when the extra
    // digits are leading zeros, which parseInteger() alone would accept.
    if (text.size() > 10) return std::nullopt;
    auto v = parseInteger(text, 32, false);
    if (!v) return std::nullopt;
    return static_cast<OSType>(*v);
  }
  // Quotes are removed only when they enclose exactly four bytes; any other quoted length then
  // fails the size test below.
  if (text.size() == 6 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, 4);
  if (text.size() != 4) return std::nullopt;
  OSType code = 0;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return std::nullopt;
    // The first character ends up in the highest byte: "ok  " gives 0x6F6B2020. fourCharText()
    // takes the code apart in the same order.
    code = (code << 8) | u;
  }
  return code;
}

// Appends the value's memory image in the host's byte order, without padding or a length. T must
// be a plain scalar, as it is for each property type that uses this.
template <typename T>
void appendBytes(std::vector<UInt8>& out, T v) {
  const auto* p = reinterpret_cast<const UInt8*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

// A node without a recorded line borrows the one of its nearest ancestor that has one, and 1 is
// the last resort. Callers can therefore treat 0 as "no line".
int lineOf(xmlNode* node) {
  for (; node; node = node->parent) {
    long line = xmlGetLineNo(node);
    if (line > 0) return static_cast<int>(std::min<long>(line, INT_MAX));
  }
  return 1;
}

// This is the local name without a namespace prefix, so elements in a namespace have to be refused
// separately, as elementChildren() and parse() do.
std::string nodeName(xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// One element being read: its name, line and attributes, each of which must
// be taken exactly once by the element's reader.
class Element {
 public:
  // Copies the attributes at once, so that finish() can tell which ones nobody asked for. The
  // context is kept as a view: the text passed in must outlive the element.
  Element(xmlNode* node, std::string_view context) : node_(node), context_(context) {
    line_ = lineOf(node);
    for (xmlAttr* a = node->properties; a; a = a->next) {
      if (a->ns) fail("unknown attribute " + quoted(attrName(a)) + " on <" + name() + ">");
      for (xmlNode* c = a->children; c; c = c->next) {
        // Entities are not substituted while parsing, so a reference shows up as a child of the
        // attribute that is not text. Refusing it here keeps its replacement text out of the
        // values.
        if (c->type != XML_TEXT_NODE) fail("entity reference in attribute " + quoted(attrName(a)));
      }
      xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
      // A null string from libxml2 is stored as an empty value, so the attribute still counts as
      // present.
      attrs_.push_back({attrName(a), v ? reinterpret_cast<const char*>(v) : "", false});
      xmlFree(v);
    }
  }

  int line() const { return line_; }
  std::string name() const { return nodeName(node_); }
  xmlNode* node() const { return node_; }

  // Attribute faults are reported at the element's line, because no line is kept for the single
  // attribute.
  [[noreturn]] void fail(const std::string& message) const { throw ParseError{line_, message}; }

  // The attribute's value, marking it as read; nullptr when absent.
  const std::string* take(std::string_view attr) {
    for (auto& a : attrs_) {
      if (a.name == attr) {
        a.taken = true;
        // The pointer stays valid for the life of the Element, as the list does not change after
        // the constructor.
        return &a.value;
      }
    }
    return nullptr;
  }
  // Presence is all that is checked here. An empty value passes, and callers that need text, such
  // as window() and menu(), test for it themselves.
  const std::string& require(std::string_view attr) {
    const std::string* v = take(attr);
    if (!v) fail("<" + name() + "> needs the attribute " + quoted(attr));
    return *v;
  }
  // Looks without marking the attribute as taken, so a later finish() would still report it.
  bool has(std::string_view attr) const {
    return std::any_of(attrs_.begin(), attrs_.end(), [&](const Attr& a) { return a.name == attr; });
  }

  // Called once every known attribute has been taken.
  void finish() const {
    // This is also how an attribute on the wrong kind of control is refused: control() does not
    // take "image" for a slider, so it is found here and reported with the context " of kind
    // slider".
    for (const auto& a : attrs_) {
      if (!a.taken) fail("unknown attribute " + quoted(a.name) + " on <" + name() + ">" + std::string(context_));
    }
  }

  // Attribute readers: absent attributes leave the target unchanged.
  template <typename T>
  void integer(std::string_view attr, T& target) {
    if (const std::string* v = take(attr)) target = integerValue<T>(attr, *v);
  }
  // Chosen over the overload above for optional targets, being the more specialized. An absent
  // attribute leaves the target empty, which lets later code tell "not given" from an explicit 0.
  template <typename T>
  void integer(std::string_view attr, std::optional<T>& target) {
    if (const std::string* v = take(attr)) target = integerValue<T>(attr, *v);
  }
  template <typename T>
  T integerValue(std::string_view attr, const std::string& v) const {
    // Width and signedness come from the target's type, so the field's declaration alone sets the
    // accepted range and the cast below cannot lose bits.
    auto n = parseInteger(v, sizeof(T) * 8, std::is_signed_v<T>);
    if (!n) fail("bad number " + quoted(v) + " for " + quoted(attr) + " (" + rangeText<T>() + ")");
    return static_cast<T>(*n);
  }
  void fourChar(std::string_view attr, OSType& target) {
    if (const std::string* v = take(attr)) target = fourCharValue(attr, *v);
  }
  OSType fourCharValue(std::string_view attr, const std::string& v) const {
    auto code = parseFourCharCode(v);
    if (!code) fail("bad four-char code " + quoted(v) + " for " + quoted(attr) + " (4 printable bytes, 'abcd' or 0x hex)");
    return *code;
  }
  void boolean(std::string_view attr, bool& target) {
    if (const std::string* v = take(attr)) target = booleanValue(attr, *v);
  }
  // The comparison is exact: "True", "1" and an empty value are errors.
  bool booleanValue(std::string_view attr, const std::string& v) const {
    if (v == "true") return true;
    if (v == "false") return false;
    fail("bad boolean " + quoted(v) + " for " + quoted(attr) + " (true or false)");
  }
  template <typename E, size_t N>
  void named(std::string_view attr, const NamedValue<E> (&table)[N], E& target) {
    if (const std::string* v = take(attr)) target = namedValue(attr, table, *v);
  }
  template <typename E, size_t N>
  E namedValue(std::string_view attr, const NamedValue<E> (&table)[N], const std::string& v) const {
    for (const auto& entry : table) {
      if (v == entry.name) return entry.value;
    }
    std::string choices;
    for (const auto& entry : table) choices += (choices.empty() ? "" : ", ") + std::string(entry.name);
    fail("bad value " + quoted(v) + " for " + quoted(attr) + " (one of " + choices + ")");
  }
  // Reads the numbers in the order top, left, bottom, right: "20 130 36 200" is a rectangle 16
  // high and 70 wide. Any run of XML white space separates them, also at either end.
  void bounds(Bounds& target) {
    const std::string& v = require("bounds");
    SInt16 parts[4];
    size_t count = 0;
    size_t i = 0;
    while (i < v.size()) {
      if (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r') {
        ++i;
        continue;
      }
      size_t end = v.find_first_of(" \t\n\r", i);
      if (end == std::string::npos) end = v.size();
      // Must come before the store below, since a fifth number would be written past the end of
      // parts.
      if (count == 4) fail("bounds " + quoted(v) + " has more than four numbers (top left bottom right)");
      parts[count++] = integerValue<SInt16>("bounds", v.substr(i, end - i));
      i = end;
    }
    if (count != 4) fail("bounds " + quoted(v) + " needs four numbers (top left bottom right)");
    target = Bounds{parts[0], parts[1], parts[2], parts[3]};
    // Equal edges pass, so a rectangle of zero width or height is allowed.
    if (target.bottom < target.top || target.right < target.left)
      fail("bounds " + quoted(v) + " have bottom above top or right left of left");
  }

 private:
  struct Attr {
    std::string name;
    std::string value;
    bool taken;
  };
  static std::string attrName(xmlAttr* a) { return reinterpret_cast<const char*>(a->name); }
  // Names the integer type in error messages to tell the writer of the nib which range applies.
  template <typename T>
  static std::string rangeText() {
    if constexpr (std::is_same_v<T, SInt16>) return "SInt16";
    if constexpr (std::is_same_v<T, SInt32>) return "SInt32";
    if constexpr (std::is_same_v<T, UInt32>) return "UInt32";
    return "integer";
  }

  // Borrowed from the document, which must outlive the Element.
  xmlNode* node_;
  std::string_view context_;
  int line_ = 0;
  std::vector<Attr> attrs_;
};

// These four characters are the ones XML counts as white space. A null pointer counts as blank.
bool isWhiteSpace(const xmlChar* s) {
  for (; s && *s; ++s) {
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  }
  return true;
}

[[noreturn]] void failAt(xmlNode* node, const std::string& message) { throw ParseError{lineOf(node), message}; }

[[noreturn]] void unknownElement(xmlNode* child, xmlNode* parent, const std::string& context = "") {
  failAt(child, "unknown element <" + nodeName(child) + "> in <" + nodeName(parent) + ">" + context);
}

// The element children of node; other content is refused.
std::vector<xmlNode*> elementChildren(xmlNode* node) {
  // Gives the callers a list of elements in document order, which becomes the order of windows,
  // controls, items and tabs. Comments and the blank text used for indentation are dropped.
  std::vector<xmlNode*> out;
  for (xmlNode* c = node->children; c; c = c->next) {
    switch (c->type) {
      case XML_ELEMENT_NODE:
        // Later code compares local names only, so without this test <x:window> would be taken for
        // <window>.
        if (c->ns) unknownElement(c, node);
        out.push_back(c);
        break;
      case XML_COMMENT_NODE:
        break;
      case XML_TEXT_NODE:
        if (!isWhiteSpace(c->content)) {
          // libxml2 gives a text node the line where it ends; report the
          // line of its first non-blank character.
          std::string_view text(reinterpret_cast<const char*>(c->content));
          size_t first = text.find_first_not_of(" \t\n\r");
          int line = lineOf(c) - static_cast<int>(std::count(text.begin() + static_cast<ptrdiff_t>(first), text.end(), '\n'));
          // The lower limit keeps the reported line from falling before the element that holds the
          // text.
          throw ParseError{std::max(line, lineOf(node)), "unexpected text in <" + nodeName(node) + ">"};
        }
        break;
      // CDATA sections, processing instructions and entity references end up here.
      default:
        failAt(c, "unexpected content in <" + nodeName(node) + ">");
    }
  }
  return out;
}

bool named(xmlNode* node, const char* name) { return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0; }

// Used for elements that must be leaves; white space and comments inside them are still fine.
void noChildren(xmlNode* node) {
  auto children = elementChildren(node);
  if (!children.empty()) unknownElement(children.front(), node);
}

// Fails when the newest of items repeats an earlier one.
template <typename T, typename Same>
void requireUnique(const std::vector<T>& items, Same same, const std::string& what) {
  // Call this after each push_back, never on an empty list. Since the earlier items passed the
  // same check when they were added, comparing the newest with them is enough.
  const T& last = items.back();
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    if (same(items[i], last)) {
      throw ParseError{last.line, "duplicate " + what + " (first at line " + std::to_string(items[i].line) + ")"};
    }
  }
}

// Walks the tree recursively, one method for each kind of element. The methods take the attributes
// through an Element, call finish() and turn to the children, so a fault in an element's own
// attributes is reported before one inside it. The first fault throws and ends the walk. The only
// state kept between calls is where the current window's default and cancel buttons were seen.
class Parser {
 public:
  void parse(xmlNode* root, NibDesc& out) {
    if (!named(root, "nib") || root->ns) failAt(root, "the root element is <" + nodeName(root) + ">, not <nib>");
    Element nib(root, "");
    // Nothing is taken before this call, so any attribute on <nib> is an error.
    nib.finish();
    for (xmlNode* child : elementChildren(root)) {
      if (named(child, "window")) {
        // The window is added before its name is checked, so after an exception the output is half
        // filled. parseNibMemory() passes a temporary for this reason.
        out.windows.push_back(window(child));
        requireUnique(out.windows, [](const WindowDesc& a, const WindowDesc& b) { return a.name == b.name; },
                      "window name " + quoted(out.windows.back().name));
      } else if (named(child, "menu")) {
        out.menus.push_back(menu(child, true));
        requireUnique(out.menus, [](const MenuDesc& a, const MenuDesc& b) { return a.name == b.name; },
                      "menu name " + quoted(out.menus.back().name));
      } else {
        unknownElement(child, root);
      }
    }
  }

 private:
  WindowDesc window(xmlNode* node) {
    Element e(node, "");
    WindowDesc w;
    w.line = e.line();
    w.name = e.require("name");
    if (w.name.empty()) e.fail("a window needs a non-empty name");
    if (const std::string* t = e.take("title")) w.title = *t;
    e.bounds(w.bounds);
    e.named("class", kWindowClasses, w.windowClass);
    if (const std::string* attrs = e.take("attributes")) {
      size_t i = 0;
      while (i < attrs->size()) {
        size_t start = attrs->find_first_not_of(" \t\n\r", i);
        if (start == std::string::npos) break;
        size_t end = attrs->find_first_of(" \t\n\r", start);
        if (end == std::string::npos) end = attrs->size();
        // Builds up the mask word by word: "standardhandler compositing" gives bit 25 | bit 19 =
        // 0x02080000. An unknown word throws.
        w.attributes |= e.namedValue("attributes", kWindowAttributes, attrs->substr(start, end - start));
        i = end;
      }
    }
    e.finish();
    // The limit of one default and one cancel button holds for each window, so the record must be
    // cleared before this window's controls are read.
    defaultButtonLine_ = cancelButtonLine_ = 0;
    for (xmlNode* child : elementChildren(node)) {
      if (!named(child, "control")) unknownElement(child, node);
      w.controls.push_back(control(child, 1));
    }
    return w;
  }

  // Serves menus directly in <nib>, submenus and the menus of controls; topLevel decides whether a
  // name is required or forbidden. Submenus come back here through item().
  MenuDesc menu(xmlNode* node, bool topLevel) {
    Element e(node, "");
    MenuDesc m;
    m.line = e.line();
    if (topLevel) {
      m.name = e.require("name");
      if (m.name.empty()) e.fail("a menu needs a non-empty name");
    } else if (e.has("name")) {
      // finish() would refuse the name as well, but only as an unknown attribute; this message
      // says where a name belongs.
      e.fail("only a menu directly in <nib> has a name");
    }
    if (const std::string* t = e.take("title")) m.title = *t;
    e.integer("id", m.id);
    e.finish();
    for (xmlNode* child : elementChildren(node)) {
      if (!named(child, "item")) unknownElement(child, node);
      m.items.push_back(item(child));
    }
    return m;
  }

  MenuItemDesc item(xmlNode* node) {
    Element e(node, "");
    MenuItemDesc it;
    it.line = e.line();
    // Read before the text, because it decides whether a missing text is an error. A separator may
    // still have a text.
    e.boolean("separator", it.separator);
    if (const std::string* t = e.take("text")) {
      it.text = *t;
    } else if (!it.separator) {
      e.fail("<item> needs the attribute \"text\" (or separator=\"true\")");
    }
    e.fourChar("command", it.commandID);
    // The number is tried first, so "1234" is the number 1234. To mean the four characters, the
    // nib has to write them in single quotes.
    if (const std::string* r = e.take("refcon")) {
      // A number is an SInt32 (ticket values); anything else a four-char
      // code. Both are stored sign-extended.
      if (auto n = parseInteger(*r, 32, true)) {
        it.refCon = static_cast<intptr_t>(static_cast<SInt32>(*n));
      } else if (auto code = parseFourCharCode(*r)) {
        // Hex forms were already taken as numbers above, so the code here consists of printable
        // bytes. Its top bit is clear and the result is positive.
        it.refCon = static_cast<intptr_t>(static_cast<SInt32>(*code));
      } else {
        e.fail("bad reference constant " + quoted(*r) + " (an SInt32 number or a four-char code)");
      }
    }
    e.boolean("disabled", it.disabled);
    e.finish();
    for (xmlNode* child : elementChildren(node)) {
      if (!named(child, "menu")) unknownElement(child, node);
      // The submenu is held in a vector, but it must never have more than one entry.
      if (!it.submenu.empty()) failAt(child, "a second submenu in <item>");
      it.submenu.push_back(menu(child, false));
    }
    return it;
  }

  PropertyDesc property(xmlNode* node) {
    Element e(node, "");
    PropertyDesc p;
    p.line = e.line();
    p.creator = e.fourCharValue("creator", e.require("creator"));
    p.tag = e.fourCharValue("tag", e.require("tag"));
    // The type has to be known before the value, since it selects how the value's text is read and
    // how many bytes it yields.
    p.type = e.namedValue("type", kPropertyTypes, e.require("type"));
    const std::string& v = e.require("value");
    switch (p.type) {
      case PropertyType::String:
        // An empty value is accepted and gives a property of zero bytes.
        p.value.assign(v.begin(), v.end());
        break;
      case PropertyType::Int32:
        appendBytes(p.value, e.integerValue<SInt32>("value", v));
        break;
      case PropertyType::UInt32:
        appendBytes(p.value, e.integerValue<UInt32>("value", v));
        break;
      case PropertyType::Bool:
        appendBytes(p.value, static_cast<Boolean>(e.booleanValue("value", v)));
        break;
      case PropertyType::Float: {
        Float32 f = 0;
        auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
        // from_chars accepts words such as "inf" and "nan", which the isfinite test refuses. It
        // ignores the locale, so the decimal separator is always a point, and it takes no leading
        // plus sign or space.
        if (v.empty() || ec != std::errc() || ptr != v.data() + v.size() || !std::isfinite(f))
          e.fail("bad float " + quoted(v) + " for \"value\"");
        appendBytes(p.value, f);
        break;
      }
      case PropertyType::Data: {
        // Holds the first digit of a pair until the second arrives; -1 means that no digit is
        // waiting.
        int high = -1;
        for (char c : v) {
          if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // White space may stand between pairs but not inside one: "4F 4B" gives two bytes, "4
            // F" is an error.
            if (high >= 0) e.fail("bad data " + quoted(v) + " (hex digit pairs)");
            continue;
          }
          int d = (c >= '0' && c <= '9') ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
          if (d < 0) e.fail("bad data " + quoted(v) + " (hex digit pairs)");
          if (high < 0) {
            high = d;
          } else {
            // For "4F", high is 4 and d is 15, so the byte is 4 << 4 | 15 = 0x4F.
            p.value.push_back(static_cast<UInt8>(high << 4 | d));
            high = -1;
          }
        }
        // A digit still waiting at the end means an odd number of digits.
        if (high >= 0) e.fail("bad data " + quoted(v) + " (hex digit pairs)");
        break;
      }
      case PropertyType::OSType:
        appendBytes(p.value, e.fourCharValue("value", v));
        break;
    }
    e.finish();
    noChildren(node);
    return p;
  }

  ColumnDesc column(xmlNode* node) {
    Element e(node, "");
    ColumnDesc c;
    c.line = e.line();
    c.property = e.fourCharValue("property", e.require("property"));
    c.type = e.namedValue("type", kColumnTypes, e.require("type"));
    if (const std::string* t = e.take("title")) c.title = *t;
    e.integer("width", c.width);
    e.integer("minwidth", c.minWidth);
    e.integer("maxwidth", c.maxWidth);
    e.integer("flags", c.flags);
    // The limits are compared only when both are given. The width itself is not checked against
    // them.
    if (c.minWidth && c.maxWidth && *c.minWidth > *c.maxWidth) e.fail("minwidth is greater than maxwidth");
    e.finish();
    noChildren(node);
    return c;
  }

  ControlDesc control(xmlNode* node, int depth) {
    // Controls directly in a window have depth 1, so 64 levels pass and the 65th is refused.
    // Checking on entry bounds the recursion before the control is read.
    if (depth > kMaxControlDepth) {
      failAt(node, "controls nested more than " + std::to_string(kMaxControlDepth) + " deep");
    }
    ControlDesc c;
    // Points into probe's attribute list, so it may be used only inside the block below.
    const std::string* kindText;
    {
      // The kind is needed before the real Element can be made, because its name is part of that
      // element's error context. This first Element is used just to look it up, and finish() is
      // not called on it.
      Element probe(node, "");
      kindText = probe.take("kind");
      if (!kindText) probe.fail("<control> needs the attribute \"kind\"");
      const KindInfo* info = std::find_if(std::begin(kKinds), std::end(kKinds),
                                          [&](const KindInfo& k) { return *kindText == k.name; });
      if (info == std::end(kKinds)) probe.fail("unknown control kind " + quoted(*kindText));
      c.kind = info->kind;
    }
    // Must be declared before e and live as long, since e keeps only a view of it.
    const std::string context = std::string(" of kind ") + kindName(c.kind);
    Element e(node, context);
    // The probe's mark does not carry over to this second Element; without taking the kind again,
    // finish() would report it as unknown.
    e.take("kind");
    c.line = e.line();
    const KindMask self = bit(c.kind);
    // Reads attr only when it applies to this kind; finish() reports it
    // otherwise.
    auto applies = [&](KindMask mask) { return (mask & self) != 0; };

    e.fourChar("signature", c.signature);
    e.integer("id", c.id);
    e.fourChar("command", c.commandID);
    e.bounds(c.bounds);
    const std::string* title = e.take("title");
    const std::string* text = e.take("text");
    // Both spellings fill the same field, so giving the two would leave one of them silently
    // ignored. Presence counts here, even when a value is empty.
    if (title && text) e.fail("a control has a title or a text, not both");
    if (title) c.title = *title;
    if (text) c.title = *text;
    if (applies(kValueKinds)) {
      e.integer("value", c.value);
      e.integer("minimum", c.minimum);
      e.integer("maximum", c.maximum);
    }
    e.boolean("visible", c.visible);
    e.boolean("enabled", c.enabled);
    e.boolean("active", c.active);
    if (applies(kSizeKinds)) e.named("size", kSizes, c.size);
    if (applies(bit(CK::PushButton))) {
      e.boolean("default", c.isDefault);
      e.boolean("cancel", c.isCancel);
    }
    if (applies(bit(CK::EditText))) {
      e.boolean("password", c.password);
      e.boolean("multiline", c.multiline);
    }
    if (applies(bit(CK::BevelButton))) e.named("behavior", kBehaviors, c.behavior);
    if (applies(kinds(CK::BevelButton, CK::ImageWell, CK::ImageView))) {
      if (const std::string* image = e.take("image")) c.image = *image;
    }
    if (applies(bit(CK::LittleArrows))) e.integer("increment", c.increment);
    if (applies(bit(CK::Progress))) e.boolean("indeterminate", c.indeterminate);
    if (applies(bit(CK::ScrollView))) {
      e.boolean("horizontal", c.horizontalScroll);
      e.boolean("vertical", c.verticalScroll);
    }
    if (applies(bit(CK::Clock))) e.named("clock", kClockTypes, c.clock);
    e.finish();

    // These checks compare only what the nib states. A value given with just one limit passes,
    // because the other limit is then the kind's default, which is not known here.
    if (c.minimum && c.maximum && *c.minimum > *c.maximum) e.fail("minimum is greater than maximum");
    if (c.value && c.minimum && c.maximum && (*c.value < *c.minimum || *c.value > *c.maximum))
      e.fail("value is outside minimum and maximum");
    if (c.isDefault) {
      // A line of 0 means that no such button has been seen in this window. Nested controls share
      // the record, so a second default button is found at any depth.
      if (defaultButtonLine_) e.fail("a second default button (first at line " + std::to_string(defaultButtonLine_) + ")");
      defaultButtonLine_ = c.line;
    }
    if (c.isCancel) {
      if (cancelButtonLine_) e.fail("a second cancel button (first at line " + std::to_string(cancelButtonLine_) + ")");
      cancelButtonLine_ = c.line;
    }

    for (xmlNode* child : elementChildren(node)) {
      // Each branch tests the name and the kind together. A known element under the wrong kind
      // thus falls through to the last branch and is reported with the kind in the message.
      if (named(child, "control") && applies(kContainerKinds)) {
        c.children.push_back(control(child, depth + 1));
        // The child is read completely first, so a fault inside it is reported ahead of its being
        // the wrong kind.
        if (c.kind == CK::RadioGroup && c.children.back().kind != CK::RadioButton) {
          failAt(child, "a radiogroup holds radiobutton controls only");
        }
      } else if (named(child, "property")) {
        c.properties.push_back(property(child));
        const PropertyDesc& p = c.properties.back();
        requireUnique(
            c.properties,
            [](const PropertyDesc& a, const PropertyDesc& b) { return a.creator == b.creator && a.tag == b.tag; },
            "property " + fourCharText(p.creator) + " " + fourCharText(p.tag));
      } else if (named(child, "menu") && applies(kMenuKinds)) {
        if (c.menu) failAt(child, "a second <menu> in a control");
        c.menu = menu(child, false);
      } else if (named(child, "tab") && applies(bit(CK::Tabs))) {
        Element t(child, "");
        // Tabs are kept as bare titles in document order, and two tabs may have the same title.
        c.tabs.push_back(t.require("title"));
        t.finish();
        noChildren(child);
      } else if (named(child, "column") && applies(bit(CK::DataBrowser))) {
        c.columns.push_back(column(child));
        requireUnique(c.columns, [](const ColumnDesc& a, const ColumnDesc& b) { return a.property == b.property; },
                      "column " + fourCharText(c.columns.back().property));
      } else {
        unknownElement(child, node, context);
      }
    }
    return c;
  }

  // Line of the current window's default button, or 0 while there is none; the next field does the
  // same for the cancel button.
  int defaultButtonLine_ = 0;
  int cancelButtonLine_ = 0;
};

// The first error libxml2 raises while parsing on this thread (later ones
// are mostly consequences of it).
struct FirstError {
  bool seen = false;
  int line = 0;
  std::string message;
};
// Set only while parseNibMemory() is inside libxml2, and null otherwise. One pointer for each
// thread lets several threads parse at once without mixing up their errors.
thread_local FirstError* currentFirstError = nullptr;

void recordFirstError(void*, xmlErrorPtr e) {
  // Warnings are ignored, and so is every error after the first one kept.
  if (!currentFirstError || currentFirstError->seen || !e || e->level < XML_ERR_ERROR) return;
  currentFirstError->seen = true;
  currentFirstError->line = e->line;
  // The text is copied because the error record belongs to libxml2 and does not outlast the parse.
  currentFirstError->message = e->message ? e->message : "";
}

// Frees the whole tree, so node pointers are dead afterwards. The parsed result holds copies of
// its strings and no nodes.
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct CtxtFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// A path without a slash is returned whole.
std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string located(const std::string& file, int line, const std::string& message) {
  return file + ":" + std::to_string(line) + ": " + message;
}

}  // namespace

// Goes from the highest byte to the lowest: 0x56504445 gives 'VPDE'. Unprintable bytes become '?',
// so different codes can look alike in a message.
std::string fourCharText(OSType code) {
  std::string s = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned char c = static_cast<unsigned char>(code >> shift);
    s += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '?';
  }
  return s + "'";
}

// The answer is a string literal, so callers may keep the pointer.
const char* kindName(Kind kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

// Matches the exact name, including case. The pointer refers into the vector and is valid only
// while this NibDesc lives and its windows are not changed.
const WindowDesc* NibDesc::findWindow(const std::string& name) const {
  auto it = std::find_if(windows.begin(), windows.end(), [&](const WindowDesc& w) { return w.name == name; });
  return it == windows.end() ? nullptr : &*it;
}

// The pointer is subject to the same limits as the one from findWindow(). Submenus and the menus
// of controls are not searched.
const MenuDesc* NibDesc::findMenu(const std::string& name) const {
  auto it = std::find_if(menus.begin(), menus.end(), [&](const MenuDesc& m) { return m.name == name; });
  return it == menus.end() ? nullptr : &*it;
}

bool parseNibMemory(const char* data, size_t size, const std::string& fileName, NibDesc& out, std::string& error) {
  // Clearing first means that each failure return leaves the caller with an empty result. The
  // error string is left alone on success.
  out = NibDesc{};
  if (!data && size) size = 0;
  // The second limit guards the cast to int in the libxml2 call below and keeps holding if
  // kMaxNibBytes is raised.
  if (size > kMaxNibBytes || size > static_cast<size_t>(INT_MAX)) {
    error = fileName + ": file too large for a nib (" + std::to_string(size) + " bytes)";
    return false;
  }
  static std::once_flag initOnce;
  // libxml2's global setup has to be finished before parsers run on several threads; call_once
  // makes concurrent first callers wait for it.
  std::call_once(initOnce, [] { xmlInitParser(); });

  std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
  if (!ctxt) {
    error = fileName + ": out of memory";
    return false;
  }
  // No network, no DTD loading or validation, no entity substitution;
  // libxml2's own messages are kept for ours rather than printed.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
  // Gives libxml2 a valid pointer for empty input, so an empty nib ends in an ordinary XML error.
  static const char kEmpty[] = "";
  FirstError first;
  // Points at a local variable, so it must be reset as soon as the parse call is over.
  currentFirstError = &first;
  ctxt->sax->serror = recordFirstError;
  std::unique_ptr<xmlDoc, DocFree> doc(
      xmlCtxtReadMemory(ctxt.get(), size ? data : kEmpty, static_cast<int>(size), nullptr, nullptr, options));
  currentFirstError = nullptr;
  // All three tests are needed. An undeclared namespace prefix, for example, is reported as an
  // error while libxml2 still returns a document and calls it well-formed.
  if (!doc || !ctxt->wellFormed || first.seen) {
    if (!first.seen) {
      // Used when parsing failed without the handler having recorded anything; the context's own
      // last error is the next best source.
      const xmlError* e = xmlCtxtGetLastError(ctxt.get());
      first.line = e ? e->line : 1;
      first.message = e && e->message ? e->message : "";
    }
    std::string& message = first.message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    if (message.empty()) message = "not well-formed";
    error = located(fileName, std::max(1, first.line), "XML error: " + message);
    return false;
  }
  try {
    if (doc->intSubset || doc->extSubset) {
      std::string_view text(data, size);
      // The line is found by searching the bytes for the declaration. If the search finds nothing,
      // the position is clamped to the end of the text and the last line is reported.
      size_t at = std::min(text.find("<!DOCTYPE"), text.size());
      int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n'));
      throw ParseError{line, "a DOCTYPE is not allowed in a nib"};
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) throw ParseError{1, "no root element"};
    // Comments may stand before or after the root element, processing instructions may not. The
    // XML declaration is not a node and so does not appear here.
    for (xmlNode* n = doc->children; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE && n->type != XML_COMMENT_NODE) {
        failAt(n, "unexpected content outside <nib>");
      }
    }
    // Filled separately and moved out only after the whole nib has passed, so a half-read nib
    // never reaches the caller.
    NibDesc desc;
    Parser().parse(root, desc);
    out = std::move(desc);
    return true;
  } catch (const ParseError& e) {
    error = located(fileName, std::max(1, e.line), e.message);
    return false;
  }
}

bool parseNib(const std::string& path, NibDesc& out, std::string& error) {
  out = NibDesc{};
  // Faults in the content are reported with this short name, failures to open or read the file
  // with the full path.
  const std::string file = baseName(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the nib file";
    return false;
  }
  std::string bytes;
  char buffer[65536];
  // The last read usually comes up short and fails while still delivering bytes, which the gcount
  // test saves: a file of 70000 bytes arrives as 65536 and then 4464. The next read delivers
  // nothing and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked after each block, so an oversized file is given up at most one buffer past the limit
    // instead of being loaded whole.
    if (bytes.size() > kMaxNibBytes) {
      error = file + ": file too large for a nib (more than " + std::to_string(kMaxNibBytes) + " bytes)";
      return false;
    }
  }
  // The loop ends in the same way at the end of the file and on a read error; only bad() tells
  // them apart. Without it a partly read file would be parsed as if it were complete.
  if (in.bad()) {
    error = path + ": cannot read the nib file";
    return false;
  }
  return parseNibMemory(bytes.data(), bytes.size(), file, out, error);
}

}  // namespace ui::nib
