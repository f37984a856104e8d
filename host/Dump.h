// --dump: the window's control tree as text a person can read, one
// indented line per control:
//   KIND SIG:ID [cmd 'CODE'] (left,top,right,bottom) [title "..."] [text "..."]
//   value V [MIN..MAX] visible|hidden enabled|disabled active|inactive
//   [selected "ITEM"]
#pragma once

#include <string>

#include "platform/ui.h"

namespace host {

std::string dumpWindow(WindowRef window);

}  // namespace host
