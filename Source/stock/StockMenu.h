// Stock menus: the menu of a stock button (the named-paper library, the
// size, colour, type and weight submenus, the advanced selection), the
// paper-size menu of a size popup, the popups' menus of the advanced stock
// selection, and the setting maps they are filled from.
//
// The owner of a stock button fills a _StockMenuCommandEventHandlerData,
// hands it to InitializeStockMenuButton (or InitializeStockSizeMenuButton)
// and keeps it, and the Stock it points to, alive until it hands it to
// FinalizeStockMenuButton. Choosing an item runs StockMenuCommandEventHandler
// (stock/StockMenuCommands.h), which changes the stock in place and shows
// its summary and icon.
//
// Every item made from a map keeps the row's value as its reference
// constant; the printer-default row reads "PrinterDefault" for the job's
// stock (JobContext 0) and "UseJobSetting" for a page's.
//
// Main thread only; no process-wide state (the maps are constant).
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"
#include "stock/Stock.h"

// How a dialog edits its record: 0 add, 1 edit, 2 copy.
typedef SInt32 DialogMode;
enum { kDialogModeAdd = 0, kDialogModeEdit = 1, kDialogModeCopy = 2 };

// The commands of the stock menus and of the advanced selection's popups.
enum {
  kStockLibraryCommand = 'Slib',
  kStockSizeCommand = 'Ssiz',
  kStockColorCommand = 'Sclr',
  kStockTypeCommand = 'Styp',
  kStockWeightCommand = 'Sgsm',
  kStockAdvancedCommand = 'Sadv',
  kStockDescriptionCommand = 'Sdsc',
  kStockPunchedCommand = 'Spun',
  kStockSidesCoatedCommand = 'Scoa',
  kStockCoatingTypeCommand = 'Scty',
  kStockFinishCommand = 'Sfin',
  kStockGrainCommand = 'Sgrn',
  kStockDefaultsCommand = 'Sdef',
  kStockSourceCommand = 'Ssrc'
};

// The value of WeightMap's "Custom..." row: it opens the custom weight
// dialog and is never stored as a weight.
constexpr SInt32 kStockWeightCustomCommandValue = 1;

// What the owner of a stock button hands to the stock menu machinery.
struct _StockMenuCommandEventHandlerData {
  CFBundleRef bundle;        // the plug-in (texts, artwork, dialogs)
  Stock* stock;              // edited in place; owned by the caller; may be NULL
  DialogMode dialogMode;     // passed on to the attribute dialogs
  JobContext jobContext;     // 0 job, 2 covers, 3 inserts, 4 exception pages
  ControlRef summaryView;    // read-only text view showing the summary, or NULL
  ControlRef iconControl;    // control the stock icon is drawn in, or NULL
  MenuRef menu;              // the button's menu, set by the initialiser
  CFMutableArrayRef handlerUPPs;  // the handler UPPs made by the initialiser
};

// The menus' setting maps, in row order (command column 0, no feature
// condition). StockColorMap is CompleteStockColorMap.
extern const _SettingMap StockTypeMap[];
extern const _SettingMap* const StockColorMap;
extern const _SettingMap StockSizeMap[];
extern const _SettingMap WeightMap[];

// Empties the menu and fills it: "SetupStockLibrary" ('Slib'), a separator,
// "OtherSize" with the size submenu ('Ssiz', only for a JobContext other
// than 0), "OtherColor" ('Sclr'), "OtherType" ('Styp') and "OtherWeight"
// ('Sgsm') with their submenus, a separator, "StockAdvanced..." ('Sadv').
// A submenu that cannot be made is left out; its item stays. Answers the
// status of emptying the menu when that fails, else that of appending the
// last item; paramErr for a NULL menu.
OSStatus PopulateStockMenu(MenuRef menu, CFBundleRef bundle, JobContext context,
                           _StockMenuCommandEventHandlerData* data);

// Empty the menu and fill it from StockTypeMap ('Styp'), StockColorMap
// ('Sclr') or StockSizeMap ('Ssiz'). Answer 0.
OSStatus PopulateStockTypeMenu(MenuRef menu, CFBundleRef bundle, JobContext context);
OSStatus PopulateStockColorMenu(MenuRef menu, CFBundleRef bundle, JobContext context);
OSStatus PopulateStockSizeMenu(MenuRef menu, CFBundleRef bundle, JobContext context);

// 0 for a NULL record. Makes handlerUPPs; with a button, takes its
// menu into `menu`, fills it with PopulateStockMenu and installs
// StockMenuCommandEventHandler on the button (command-process) and on every
// submenu (menu-enable-items; before 10.4 also command-process); with an
// icon control, installs StockIconEventHandler on it (control-draw).
// Answers the first failing status, else that of the last installation.
OSStatus InitializeStockMenuButton(ControlRef bevelButton, _StockMenuCommandEventHandlerData* data);

// The same for a popup button whose menu holds only paper sizes: the menu
// is emptied and filled from StockSizeMap with command 'Ssiz'.
OSStatus InitializeStockSizeMenuButton(ControlRef popupButton, _StockMenuCommandEventHandlerData* data);

// What both initialisers share, for owners of menus of their own: makes
// handlerUPPs; installs commandHandler on the button (command-process) and
// on every submenu of data->menu (menu-enable-items; before 10.4 also
// command-process), and StockIconEventHandler on the icon control
// (control-draw), keeping each UPP in handlerUPPs. Answers the first
// failing status, else that of the last installation.
void MakeStockMenuHandlerArray(_StockMenuCommandEventHandlerData* data);
OSStatus InstallStockMenuHandlers(ControlRef button, _StockMenuCommandEventHandlerData* data,
                                  EventHandlerProcPtr commandHandler);
// InitializeStockMenuButton with another menu and handler: the button's
// menu is filled by populate and commandHandler takes its commands.
typedef OSStatus (*StockMenuPopulator)(MenuRef menu, CFBundleRef bundle, JobContext context,
                                       _StockMenuCommandEventHandlerData* data);
OSStatus InitializeStockMenuButtonWith(ControlRef bevelButton, _StockMenuCommandEventHandlerData* data,
                                       StockMenuPopulator populate, EventHandlerProcPtr commandHandler);
// Appends an item with the key's text and command, and a submenu filled
// from the map with submenuCommand; the item stays when the submenu cannot
// be made, and *submenuStatus (may be NULL) then says why (else noErr).
// Answers the status of appending the item.
OSStatus AppendStockSubmenuItem(MenuRef menu, CFBundleRef bundle, JobContext context, CFStringRef key,
                                MenuCommand command, const _SettingMap* map, UInt32 submenuCommand,
                                OSStatus* submenuStatus);

// Disposes of every UPP in handlerUPPs and releases the array (nothing
// when it is NULL); serves stock and size buttons. The handlers stay on the
// button, its submenus and the icon until they go with them. Answers 0.
OSStatus FinalizeStockMenuButton(ControlRef button, _StockMenuCommandEventHandlerData* data);
