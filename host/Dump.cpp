/*
 * Turns a window's control tree into indented text through the robot's own queries, so the dump
 * shows the state a script would meet. dumpWindow writes the heading and starts a walk at each
 * top-level control; dumpControl appends one line for its control, then recurses into the
 * subviews. The two formatting helpers keep codes and free text readable on that line.
 */
#include "host/Dump.h"

#include <cstdio>

#include "platform/robot.h"

namespace host {

namespace {

// A four-character code as text: its characters when all are printable,
// else its number in hexadecimal.
std::string code(UInt32 value) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((value >> shift) & 0xFF);
    // Bytes above 0x7F fail this test whether char is signed or not. One unprintable byte drops
    // the characters gathered so far: 0x41420043 gives "0x41420043", not "AB".
    if (c < 0x20 || c > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", value);
      return hex;
    }
    text += c;
  }
  return text;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      // Escaped so that a control's text cannot break its one line.
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void dumpControl(ControlRef control, int depth, std::string* out) {
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  // The zeros stand when a getter fails, so the line still prints.
  ControlKind kind{0, 0};
  GetControlKind(control, &kind);
  ControlID id{0, 0};
  GetControlID(control, &id);
  line += code(kind.kind) + " " + code(id.signature) + ":" + std::to_string(id.id);
  UInt32 command = 0;
  if (GetControlCommandID(control, &command) == noErr && command != 0) line += " cmd '" + code(command) + "'";
  Rect r{0, 0, 0, 0};
  GetControlBounds(control, &r);
  line += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
          std::to_string(r.bottom) + ")";
  // Text kinds show their text even when empty; other kinds show a title only if they have one.
  switch (kind.kind) {
    case kControlKindStaticText:
    case kControlKindEditText:
    case kControlKindEditUnicodeText:
    case kControlKindHISearchField:
      line += " text " + quoted(robot::textOf(control).value_or(""));
      break;
    default:
      if (std::optional<std::string> title = robot::titleOf(control); title && !title->empty())
        line += " title " + quoted(*title);
  }
  line += " value " + std::to_string(robot::valueOf(control).value_or(0)) + " [" +
          std::to_string(robot::minimumOf(control).value_or(0)) + ".." +
          std::to_string(robot::maximumOf(control).value_or(0)) + "]";
  line += robot::isVisible(control).value_or(false) ? " visible" : " hidden";
  line += robot::isEnabled(control).value_or(false) ? " enabled" : " disabled";
  line += robot::isActive(control).value_or(false) ? " active" : " inactive";
  if (robot::menuOf(control)) {
    std::optional<std::string> selected = robot::selectedItemOf(control);
    line += selected ? " selected " + quoted(*selected) : " selected none";
  }
  *out += line + "\n";
  // Children follow their parent, two spaces deeper.
  for (HIViewRef child = HIViewGetFirstSubview(control); child; child = HIViewGetNextView(child))
    dumpControl(child, depth + 1, out);
}

}  // namespace

std::string dumpWindow(WindowRef window) {
  std::string out = "window " + quoted(robot::windowName(window)) + "\n";
  HIViewRef root = HIViewGetRoot(window);
  // The root view itself is not printed; its children start at depth 1.
  for (HIViewRef child = root ? HIViewGetFirstSubview(root) : nullptr; child; child = HIViewGetNextView(child))
    dumpControl(child, 1, &out);
  return out;
}

}  // namespace host
