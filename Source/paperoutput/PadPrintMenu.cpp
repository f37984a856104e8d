// The pads' back-cover stock menu.
#include "paperoutput/PadPrintMenu.h"

#include "stock/StockMenuCommands.h"
#include "stock/StockSummary.h"

namespace {

// Builds the back-cover stock menu from the shared stock submenus and applies what is picked in it
// to the stock in the caller's record. The button's initialiser passes the populate function and
// the command handler to the shared stock button setup. Later commands reach the handler, which
// changes the stock through the shared command code and then shows the summary again, so the text
// follows the stock.
OSStatus emptyMenu(MenuRef menu) {
  const UInt16 count = CountMenuItems(menu);
  return count ? DeleteMenuItems(menu, 1, count) : noErr;
}

bool isPadPrintCommand(UInt32 command) {
  return command == kStockColorCommand || command == kStockWeightCommand || command == kStockSizeCommand ||
         command == kStockTypeCommand;
}

}  // namespace

OSStatus PopulatePadPrintMenu(MenuRef menu, CFBundleRef bundle, JobContext context,
                              _StockMenuCommandEventHandlerData*) {
  if (!menu) return paramErr;
  OSStatus status = emptyMenu(menu);
  if (status != noErr) return status;
  // Sets the attribute and clears none: the items are drawn without room for check marks.
  ChangeMenuAttributes(menu, kMenuAttrExcludesMarkColumn, 0);
  if (context != 0)
    AppendStockSubmenuItem(menu, bundle, context, CFSTR("OtherSize"), kStockSizeCommand, StockSizeMap,
                           kStockSizeCommand, nullptr);
  AppendStockSubmenuItem(menu, bundle, context, CFSTR("OtherColor"), 0, StockColorMap, kStockColorCommand, nullptr);
  AppendStockSubmenuItem(menu, bundle, context, CFSTR("OtherType"), 0, StockTypeMap, kStockTypeCommand, nullptr);
  // Receives the weight submenu's own result, apart from the status of appending its item; either
  // failure is reported, the append's first.
  OSStatus weightMenu = noErr;
  status = AppendStockSubmenuItem(menu, bundle, context, CFSTR("OtherWeight"), 0, WeightMap, kStockWeightCommand,
                                  &weightMenu);
  return status != noErr ? status : weightMenu;
}

OSStatus InitializePadPrintMenuButton(ControlRef bevelButton, _StockMenuCommandEventHandlerData* data) {
  return InitializeStockMenuButtonWith(bevelButton, data, PopulatePadPrintMenu, PadPrintMenuCommandEventHandler);
}

OSStatus PadPrintMenuCommandEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  auto* data = static_cast<_StockMenuCommandEventHandlerData*>(userData);
  if (!data) return eventNotHandledErr;
  HICommand command{};
  SInt32 value = 0;
  OSStatus status = ReadStockMenuCommand(event, &command, &value);
  // Without a readable command the stock and the summary stay untouched.
  if (status != noErr) return status;
  if (isPadPrintCommand(command.commandID))
    status = PerformStockMenuCommand(data, command, value, kStockTypeDialogsForBaseCodes);
  // Runs after a failed stock change too; the status of that change is still what the caller gets.
  ShowPadPrintSummary(data->bundle, data->summaryView, data->stock, data->jobContext);
  return status;
}

CFStringRef GeneratePadPrintSummary(CFBundleRef bundle, JobContext context, Stock* stock, CFStringRef separator) {
  return GenerateStockSummaryWithSizeLine(bundle, context, stock, separator, kStockSizeLineWhenSetOrJob);
}

OSStatus ShowPadPrintSummary(CFBundleRef bundle, ControlRef textView, Stock* stock, JobContext context) {
  return ShowStockSummaryWithSizeLine(bundle, textView, stock, context, kStockSizeLineWhenSetOrJob);
}
