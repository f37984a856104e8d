// The stock menus, their setting maps and the set-up and tear-down of a
// stock or size button.
#include "stock/StockMenu.h"


#include "services/SystemFacts.h"
#include "stock/StockIcon.h"
#include "stock/StockMaps.h"
#include "stock/StockMenuCommands.h"

namespace {
// Builds the stock menus from constant setting tables and connects a button, its submenus and an
// icon control to their event handlers. Set-up has a fixed order: the handler array is made, the
// button's menu is fetched and filled, and only then are the handlers installed, because
// installation looks for submenus among the items already present. The caller's record ties the
// steps together, carrying the menu and the handler UPPs from set-up to tear-down. A submenu that
// cannot be made does not stop set-up, while a failing menu fetch or handler installation does.
constexpr SInt32 kUnset = kSettingMapUnsetValue;
}  // namespace

// Row order is menu order, not value order, which is why 10 sits between 2 and 3. Choosing 4, 6 or
// 7 makes chooseType run a dialog before it sets the type. The row with the null key closes the
// table.
const _SettingMap StockTypeMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("StockTypePlain"), 1, 0, nullptr, false},
    {CFSTR("StockTypeTransparency"), 2, 0, nullptr, false},
    {CFSTR("Recycled"), 10, 0, nullptr, false},
    {CFSTR("StockTypePrePrinted"), 3, 0, nullptr, false},
    {CFSTR("StockTypePrecutTab"), 4, 0, nullptr, false},
    {CFSTR("StockTypeFullCutTab"), 5, 0, nullptr, false},
    {CFSTR("StockTypeOrdered"), 6, 0, nullptr, false},
    {CFSTR("StockTypeCustom..."), 7, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// Points at the shared table instead of copying it, so a row added there also reaches the colour
// menus filled here.
const _SettingMap* const StockColorMap = CompleteStockColorMap;

// Size 7 is keyed "223x297StockSize" here, "StockSize223x297" in
// CompleteStockSizeMap.
const _SettingMap StockSizeMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("LetterStockSize"), 204, 0, nullptr, false},
    {CFSTR("LegalStockSize"), 2, 0, nullptr, false},
    {CFSTR("TabloidStockSize"), 3, 0, nullptr, false},
    {CFSTR("StockSize8.5x13"), 12, 0, nullptr, false},
    {CFSTR("StockSize9x11"), 8, 0, nullptr, false},
    {CFSTR("A4StockSize"), 4, 0, nullptr, false},
    {CFSTR("A3StockSize"), 5, 0, nullptr, false},
    {CFSTR("B4 (250 x 353 mm)"), 14, 0, nullptr, false},
    {CFSTR("JIS B4 (257 x 364 mm)"), 56, 0, nullptr, false},
    {CFSTR("223x297StockSize"), 7, 0, nullptr, false},
    {CFSTR("Custom..."), kStockSizeCustom, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// The numbers are weights that chooseWeight stores unchanged: the "90" row stores 90. The custom
// row carries 1 as a marker, so a real weight of 1 cannot be offered as a row.
const _SettingMap WeightMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("60"), 60, 0, nullptr, false},
    {CFSTR("75"), 75, 0, nullptr, false},
    {CFSTR("90"), 90, 0, nullptr, false},
    {CFSTR("120"), 120, 0, nullptr, false},
    {CFSTR("150"), 150, 0, nullptr, false},
    {CFSTR("Custom..."), kStockWeightCustomCommandValue, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

namespace {

OSStatus emptyMenu(MenuRef menu) {
  const UInt16 count = CountMenuItems(menu);
  // Menu items are numbered from 1, so a menu of five items is cleared by deleting 5 from item 1.
  // An empty menu counts as success without a delete call.
  return count ? DeleteMenuItems(menu, 1, count) : noErr;
}

OSStatus fillFromMap(MenuRef menu, CFBundleRef bundle, JobContext context, const _SettingMap* map, UInt32 command) {
  if (!menu) return paramErr;
  // Clearing first keeps a second fill from doubling the rows. The status of clearing is not
  // passed on.
  emptyMenu(menu);
  PopulateMenuFromMap(bundle, menu, map, context, command);
  return noErr;
}

OSStatus appendText(MenuRef menu, CFBundleRef bundle, CFStringRef key, MenuCommand command) {
  CFStringRef text = CopySettingMapText(bundle, key);
  OSStatus status = AppendMenuItemTextWithCFString(menu, text, 0, command, nullptr);
  // The text is a copy owned by this function, so it is released whether or not the append worked.
  CFRelease(text);
  return status;
}

OSStatus appendSeparator(MenuRef menu) {
  return AppendMenuItemTextWithCFString(menu, CFSTR("-"), kMenuItemAttrSeparator, 0, nullptr);
}

OSStatus appendWithSubmenu(MenuRef menu, CFBundleRef bundle, JobContext context, CFStringRef key, MenuCommand command,
                           const _SettingMap* map, UInt32 submenuCommand) {
  // The null last argument drops the submenu's own status, so the caller learns only whether the
  // item was appended.
  return AppendStockSubmenuItem(menu, bundle, context, key, command, map, submenuCommand, nullptr);
}

void keep(CFMutableArrayRef array, const void* value) {
  if (array) CFArrayAppendValue(array, value);
}

OSStatus install(EventTargetRef target, EventHandlerUPP upp, const EventTypeSpec* types, ItemCount count,
                 _StockMenuCommandEventHandlerData* data) {
  return InstallEventHandler(target, upp, count, types, data, nullptr);
}

}  // namespace

OSStatus InstallStockMenuHandlers(ControlRef button, _StockMenuCommandEventHandlerData* data,
                                  EventHandlerProcPtr commandHandler) {
  OSStatus status = noErr;
  if (button) {
    EventHandlerUPP commandUPP = NewEventHandlerUPP(commandHandler);
    // Recorded before installation, so FinalizeStockMenuButton can dispose of the UPP even when an
    // installation below fails. One UPP serves the button and its submenus and is therefore
    // entered once.
    keep(data->handlerUPPs, reinterpret_cast<const void*>(commandUPP));
    const EventTypeSpec commandEvents[] = {{kEventClassCommand, kEventCommandProcess}};
    status = install(GetControlEventTarget(button), commandUPP, commandEvents, 1, data);
    if (status != noErr) return status;
    const EventTypeSpec submenuEvents[] = {{kEventClassMenu, kEventMenuEnableItems},
                                           {kEventClassCommand, kEventCommandProcess}};
    // The count decides how much of the list above is used: 1 takes only the enable-items entry, 2
    // adds command-process. The enable-items entry must therefore stay first.
    const ItemCount submenuEventCount = RunningOn104OrLater() ? 1 : 2;
    const UInt16 count = data->menu ? CountMenuItems(data->menu) : 0;
    for (UInt16 item = 1; item <= count; ++item) {
      MenuRef submenu = nullptr;
      // Plain items and separators have no submenu and are passed over. Only direct submenus of
      // the button's menu are visited, not deeper levels.
      if (GetMenuItemHierarchicalMenu(data->menu, item, &submenu) != noErr || !submenu) continue;
      status = install(GetMenuEventTarget(submenu), commandUPP, submenuEvents, submenuEventCount, data);
      if (status != noErr) return status;
    }
  }
  // Reached without a button too, so a record with just an icon control still gets its drawing
  // handler.
  if (data->iconControl) {
    EventHandlerUPP iconUPP = NewEventHandlerUPP(StockIconEventHandler);
    keep(data->handlerUPPs, reinterpret_cast<const void*>(iconUPP));
    const EventTypeSpec drawEvents[] = {{kEventClassControl, kEventControlDraw}};
    status = install(GetControlEventTarget(data->iconControl), iconUPP, drawEvents, 1, data);
  }
  return status;
}

void MakeStockMenuHandlerArray(_StockMenuCommandEventHandlerData* data) {
  // Null callbacks make the array hold bare pointers that it neither retains nor frees, so the
  // UPPs need explicit disposal. The field is overwritten, so a record that is already set up must
  // go through FinalizeStockMenuButton first.
  data->handlerUPPs = CFArrayCreateMutable(kCFAllocatorDefault, 0, nullptr);
}

OSStatus AppendStockSubmenuItem(MenuRef menu, CFBundleRef bundle, JobContext context, CFStringRef key,
                                MenuCommand command, const _SettingMap* map, UInt32 submenuCommand,
                                OSStatus* submenuStatus) {
  if (submenuStatus) *submenuStatus = noErr;
  OSStatus status = appendText(menu, bundle, key, command);
  if (status != noErr) return status;
  MenuRef submenu = nullptr;
  const OSStatus made = CreateNewMenu(0, kMenuAttrExcludesMarkColumn, &submenu);
  if (made != noErr || !submenu) {
    // A call that reports success but yields no menu is turned into memFullErr, so noErr is not
    // reported for a missing submenu.
    if (submenuStatus) *submenuStatus = made != noErr ? made : memFullErr;
    return status;
  }
  fillFromMap(submenu, bundle, context, map, submenuCommand);
  // The new item was appended last, so the item count is its index. The parent menu holds its own
  // reference to the submenu, which is why the local one can be released next.
  SetMenuItemHierarchicalMenu(menu, CountMenuItems(menu), submenu);
  ReleaseMenu(submenu);
  return status;
}

OSStatus PopulateStockMenu(MenuRef menu, CFBundleRef bundle, JobContext context, _StockMenuCommandEventHandlerData*) {
  if (!menu) return paramErr;
  OSStatus status = emptyMenu(menu);
  if (status != noErr) return status;
  ChangeMenuAttributes(menu, kMenuAttrExcludesMarkColumn | kMenuAttrCondenseSeparators, 0);
  appendText(menu, bundle, CFSTR("SetupStockLibrary"), kStockLibraryCommand);
  appendSeparator(menu);
  // When every append works, context 0 gives seven items, separators included. Any other context
  // puts the size item third and gives eight.
  if (context != 0)
    appendWithSubmenu(menu, bundle, context, CFSTR("OtherSize"), kStockSizeCommand, StockSizeMap, kStockSizeCommand);
  appendWithSubmenu(menu, bundle, context, CFSTR("OtherColor"), 0, StockColorMap, kStockColorCommand);
  appendWithSubmenu(menu, bundle, context, CFSTR("OtherType"), 0, StockTypeMap, kStockTypeCommand);
  appendWithSubmenu(menu, bundle, context, CFSTR("OtherWeight"), 0, WeightMap, kStockWeightCommand);
  appendSeparator(menu);
  return appendText(menu, bundle, CFSTR("StockAdvanced..."), kStockAdvancedCommand);
}

OSStatus PopulateStockTypeMenu(MenuRef menu, CFBundleRef bundle, JobContext context) {
  // The status of the fill is dropped, so a null menu is left alone and still answers noErr.
  fillFromMap(menu, bundle, context, StockTypeMap, kStockTypeCommand);
  return noErr;
}

OSStatus PopulateStockColorMenu(MenuRef menu, CFBundleRef bundle, JobContext context) {
  fillFromMap(menu, bundle, context, StockColorMap, kStockColorCommand);
  return noErr;
}

OSStatus PopulateStockSizeMenu(MenuRef menu, CFBundleRef bundle, JobContext context) {
  fillFromMap(menu, bundle, context, StockSizeMap, kStockSizeCommand);
  return noErr;
}

OSStatus InitializeStockMenuButtonWith(ControlRef bevelButton, _StockMenuCommandEventHandlerData* data,
                                       StockMenuPopulator populate, EventHandlerProcPtr commandHandler) {
  if (!data) return noErr;
  MakeStockMenuHandlerArray(data);
  if (bevelButton) {
    MenuRef menu = nullptr;
    OSStatus status = GetBevelButtonMenuHandle(bevelButton, &menu);
    if (status != noErr) return status;
    // Stored for InstallStockMenuHandlers, which walks this menu to find submenus. The populator
    // must have attached them by the time it returns, or they get no handler.
    data->menu = menu;
    status = populate(menu, data->bundle, data->jobContext, data);
    if (status != noErr) return status;
  }
  return InstallStockMenuHandlers(bevelButton, data, commandHandler);
}

OSStatus InitializeStockMenuButton(ControlRef bevelButton, _StockMenuCommandEventHandlerData* data) {
  return InitializeStockMenuButtonWith(bevelButton, data, PopulateStockMenu, StockMenuCommandEventHandler);
}

OSStatus InitializeStockSizeMenuButton(ControlRef popupButton, _StockMenuCommandEventHandlerData* data) {
  if (!data) return noErr;
  MakeStockMenuHandlerArray(data);
  if (popupButton) {
    MenuRef menu = nullptr;
    // A popup button gives out its menu as control data, where InitializeStockMenuButtonWith uses
    // the bevel button call.
    OSStatus status = GetControlData(popupButton, 0, kControlPopupButtonMenuHandleTag, sizeof menu, &menu, nullptr);
    if (status != noErr) return status;
    data->menu = menu;
    PopulatePopupButtonFromMap(data->bundle, popupButton, StockSizeMap, data->jobContext, kStockSizeCommand);
  }
  return InstallStockMenuHandlers(popupButton, data, StockMenuCommandEventHandler);
}

OSStatus FinalizeStockMenuButton(ControlRef, _StockMenuCommandEventHandlerData* data) {
  if (!data) return noErr;
  if (data->handlerUPPs) {
    // The array does not free its entries, so each UPP is disposed of while the array can still
    // supply its pointer.
    for (CFIndex i = 0, n = CFArrayGetCount(data->handlerUPPs); i < n; ++i)
      DisposeEventHandlerUPP(
          reinterpret_cast<EventHandlerUPP>(const_cast<void*>(CFArrayGetValueAtIndex(data->handlerUPPs, i))));
    CFRelease(data->handlerUPPs);
    // With the field cleared, a second call finds nothing to dispose of.
    data->handlerUPPs = nullptr;
  }
  return noErr;
}
