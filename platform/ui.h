// The toolkit area of the platform stand-in, headless: windows and nib
// files, views and controls, menus, events and handlers, modal loops and
// keyboard focus.
//
// The product includes this one header. The declarations live in the
// headers of the ui/ folder, split as the original toolkit's headers are.
#pragma once

#include "platform/cf.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/HIToolboxTypes.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ControlDefinitions.h"
#include "platform/ui/HIView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/AppleHelp.h"
#include "platform/ui/MacHelp.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/TextView.h"
#include "platform/ui/HIComboBox.h"
#include "platform/ui/DataBrowser.h"
#include "platform/ui/HIObject.h"
#include "platform/ui/HITheme.h"
#include "platform/ui/Drag.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/Navigation.h"
