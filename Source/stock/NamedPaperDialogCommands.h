// The Named Paper dialog's reactions: the window's event handler with the
// commands of its buttons and list popup, the worker's completion events,
// the enabling of the command buttons, the button layouts of My Paper List
// and Printer Paper List, and the resizing of the window.
//
// The requests to the worker task carry the dialog window's identity
// (CreatePrinterStockWindowPayload), so the answer reaches this window and
// is dropped once it is gone.
//
// Edit in a list that keeps names unique changes the paper being edited:
// when its new name is another paper's and the user confirmed replacing
// that paper, the other papers of the name are removed, so the edited one
// takes their place and the name stays unique.
//
// Choosing My Paper List during a fetch only stops showing the fetch; the
// worker keeps serving later requests.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/NamedPaperDialog.h"

// The handler of the window and of the search field; data is the record.
OSStatus StockLibraryEventHandler(EventHandlerCallRef next, EventRef event, void* data);
// Enables and disables the buttons after the selection.
void UpdateStockLibraryCommandButtons();
// The two button layouts.
void setMyPaperDisplay(_StockLibraryEventHandlerData* data);
void setPrinterPaperDisplay(_StockLibraryEventHandlerData* data);
// Moves the control's frame origin, or grows its frame size, by the
// amounts; the control is hidden during the change and keeps its
// visibility.
void TranslateControl(ControlRef control, float dx, float dy);
void ResizeControl(ControlRef control, float dw, float dh);
// Removes the window's handler and disposes of its UPP.
void FinalizeStockLibrary(_StockLibraryEventHandlerData* data);

// Sends msgid to the worker task with the dialog window's identity.
void SendStockLibraryRequest(_StockLibraryEventHandlerData* data, SInt32 msgid);
// Sends the command to the dialog's window, as its button would.
void SendStockLibraryCommand(_StockLibraryEventHandlerData* data, UInt32 commandID);
