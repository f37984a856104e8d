// The name of the paper an image shift applies to, as the setup dialog
// shows it: the text of the size's row in the stock menus' size table.
#pragma once

#include "platform/cf.h"

// The localized name of the size code (caller releases; never NULL): the
// printer-default text for the unset value or a code the table lacks.
CFStringRef CopyImageShiftPaperSizeText(CFBundleRef bundle, SInt32 paperSize);
