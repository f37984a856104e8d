// The Booklet/Watermark panel's controls and commands: Open builds them
// from the nib "BookletWatermarkPanel" (window "Panel", view 6000 centred
// in the pane) the first time and renders the preview every time; the
// watermark menu (its rows, the library's names and the Options submenu)
// and its marks; the background-form popup; the handler of the popups, the
// booklet options button and the menus' commands (New, Edit and Delete of
// a watermark through the editor and a confirmation, the layer and pages,
// the background forms).
//
// No process-wide state (the names are listOfWatermarks,
// BookletWatermarkContext.h).
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"

struct _BookletWatermarkContext;

// The popup's menu, or NULL (no popup, or none attached).
MenuRef BookletWatermarkPopupMenu(ControlRef popup);
// Empties the menu and fills it: one item per row of map (the map's
// command and, as reference constant, the row's value; "-" rows are
// separators), every name of listOfWatermarks right after the first row
// (command 'VWmW', reference constant its index), and the Options
// submenu from WatermarkOptionsMap. Answers the menu's item count.
UInt16 PopulateWatermarkMenuFromMapAndHistory(CFBundleRef bundle, MenuRef menu, const _SettingMap* map);
// Edit and Delete, and every item of Options, enabled only while a
// watermark is chosen; the Options items marked for the layer and pages;
// the popup showing the chosen watermark (not a command just chosen).
void MarkWatermarkMenu(_BookletWatermarkContext* context);
// Marks and selects the form popup's items whose text is the record's
// mergeWithString (ignoring case), the others unmarked; nothing without a
// name or a popup.
void MarkChosenBackgroundForm(_BookletWatermarkContext* context);
// The chosen watermark rendered into the preview buffer and the preview
// redrawn (an empty preview for none).
void RenderBookletWatermarkPreview(_BookletWatermarkContext* context);

// The handler of the popups, the booklet options button and the menus
// (user data: the context). Commands the panel does not know, and the hits
// it only follows, pass on (eventNotHandledErr).
OSStatus bookletWatermarkEventHandler(EventHandlerCallRef next, EventRef event, void* userData);
