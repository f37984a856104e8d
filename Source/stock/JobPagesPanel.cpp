// The Special Pages panel: context, entry points, ticket synchronisation and
// set-up.
//
// Process-wide state (owned here): _specialPagesContext.
#include "stock/JobPagesPanel.h"

#include <cstdio>
#include <cstdlib>

#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/TicketAccess.h"
#include "services/ViewLayout.h"
#include "stock/DialogSupport.h"

// Keeps a print job's special pages (covers, inserts, exception pages) in one heap context and
// moves them between that context and the print-settings ticket. Prologue allocates the context,
// Initialize takes the shell's pane and does the first read, Open builds the controls from the
// nib, and Terminate frees everything. Sync runs in either direction through
// SpecialPagesSyncTicket, which uses the list and cover helpers and then refreshes the UI.
// Initialize has to come before Open, because Open embeds its controls in the pane that Initialize
// stored.
_SpecialPagesContext* _specialPagesContext = NULL;

namespace {

constexpr OSStatus kPanelError = -9530;
constexpr OSStatus kSyncError = -30879;

_SpecialPagesContext* asPanel(PMPDEContext context) { return reinterpret_cast<_SpecialPagesContext*>(context); }

template <typename T>
void deleteAndNull(T*& p) {
  delete p;
  p = NULL;
}

// Gives NULL both for a missing session and for a failed lookup, so callers need a single test.
PMTicketRef settingsTicket(PMPrintSession session) {
  PMTicketRef ticket = NULL;
  if (!session || GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket) != noErr) return NULL;
  return ticket;
}

// Turns any lookup failure into NULL, so an absent key and an unreadable one look the same to the
// caller. Callers do not release the result.
CFDictionaryRef ticketDictionary(PMTicketRef ticket, CFStringRef key) {
  CFDictionaryRef dict = NULL;
  if (PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, key, &dict) != noErr) return NULL;
  return dict;
}

// Stores the list's array form under key, or removes the key for an empty
// list; a stored list also removes the pad count.
OSStatus writeList(PMTicketRef ticket, CFStringRef key, const SpecialPageList* list) {
  // A NULL list and a list whose asTicket gives NULL take the same path: the key is removed, so
  // entries from an earlier write cannot linger in the ticket.
  CFMutableArrayRef array = list ? list->asTicket() : NULL;
  if (!array) {
    PMTicketReleaseItem(ticket, key);
    return noErr;
  }
  OSStatus status = PMTicketSetCFArray(ticket, kSpecialPagesClient, key, array, false);
  CFRelease(array);
  PMTicketReleaseItem(ticket, kNoOfPadsKey);
  return status;
}

// Makes a page from each dictionary of the ticket's array and adds them.
template <typename Page>
void readList(PMTicketRef ticket, CFStringRef key, SpecialPageList* list) {
  // Clearing comes before the lookup, so a ticket without the key leaves an empty list and not the
  // pages of the previous ticket.
  list->clear();
  CFArrayRef array = NULL;
  if (PMTicketGetCFArray(ticket, kPMTopLevel, kPMTopLevel, key, &array) != noErr || !array) return;
  // The array has NULL callbacks because it holds plain C++ pointers; the usual CF callbacks would
  // try to retain and release them as CF objects.
  CFMutableArrayRef pages = CFArrayCreateMutable(kCFAllocatorDefault, 0, NULL);
  if (!pages) return;
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
    CFTypeRef item = CFArrayGetValueAtIndex(array, i);
    // Entries that are not dictionaries are skipped without an error: an array of dictionary,
    // string, dictionary yields two pages.
    if (item && CFGetTypeID(item) == CFDictionaryGetTypeID())
      CFArrayAppendValue(pages, new Page(static_cast<CFDictionaryRef>(item)));
  }
  list->add(pages);
  // With NULL callbacks, releasing the array frees none of its elements, so the temporary pages
  // are deleted one by one first.
  for (CFIndex i = 0; i < CFArrayGetCount(pages); ++i)
    delete static_cast<const Page*>(CFArrayGetValueAtIndex(pages, i));
  CFRelease(pages);
}

// A NULL cover means the job has none, so the key is removed. If the dictionary cannot be made,
// memFullErr is returned before the ticket is touched and the old entry stays.
OSStatus writeCover(PMTicketRef ticket, CFStringRef key, const Cover* cover) {
  if (!cover) {
    PMTicketReleaseItem(ticket, key);
    return noErr;
  }
  CFMutableDictionaryRef dict = cover->asTicket();
  if (!dict) return memFullErr;
  OSStatus status = PMTicketSetCFDictionary(ticket, kSpecialPagesClient, key, dict, false);
  CFRelease(dict);
  return status;
}


// Sets a localized help tag on the control.
void setHelpTag(CFBundleRef bundle, ControlRef control, CFStringRef key) {
  if (!control) return;
  // The string is owned here and is released only after the help content has been set. Without a
  // text the control keeps whatever tag it had.
  CFStringRef text = CopyLocalizedFormattedString(bundle, key);
  if (!text) return;
  HMHelpContentRec content{};
  content.version = kMacHelpVersion;
  content.tagSide = kHMDefaultSide;
  content.content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
  content.content[kHMMinimumContentIndex].u.tagCFString = text;
  // Only the minimum content carries text; marking the maximum as empty means there is no expanded
  // version of the tag.
  content.content[kHMMaximumContentIndex].contentType = kHMNoContent;
  HMSetControlHelpContent(control, &content);
  CFRelease(text);
}

// The picture of a bevel button, from the artwork cache.
void setButtonIcon(ControlRef button, CFStringRef fileName) {
  // A missing control or picture leaves the button as the nib made it; neither counts as an error.
  if (!button) return;
  IconRef icon = ImageImportManager::iconForFilename(fileName);
  if (!icon) return;
  ControlButtonContentInfo info{};
  info.contentType = kControlContentIconRef;
  info.u.iconRef = icon;
  SetControlData(button, kControlEntireControl, kControlBevelButtonContentTag, sizeof info, &info);
}

// The slot is a pointer to a context member, so one loop can find each control by ID and store it
// in its own field. A new button needs a field, an ID and a row here.
struct ButtonSetUp {
  SInt32 id;
  ControlRef _SpecialPagesContext::*slot;
  CFStringRef icon;
  CFStringRef helpTag;  // NULL: none
};
// The buttons, their pictures and help tags, in the order of the panel's
// control table.
const ButtonSetUp kButtons[] = {
    {kAddCoversButtonID, &_SpecialPagesContext::addCoversButton, CFSTR("ButtonGraphic_AddCovers.icns"), NULL},
    {kAddInsertsButtonID, &_SpecialPagesContext::addInsertsButton, CFSTR("ButtonGraphic_AddInserts.icns"), NULL},
    {kAddExceptionsButtonID, &_SpecialPagesContext::addExceptionsButton, CFSTR("ButtonGraphic_AddExceptions.icns"),
     NULL},
    {kEditButtonID, &_SpecialPagesContext::editButton, CFSTR("ButtonGraphic_Edit.icns"), CFSTR("Edit Command")},
    {kDeleteButtonID, &_SpecialPagesContext::deleteButton, CFSTR("ButtonGraphic_Delete.icns"),
     CFSTR("Delete Command")},
    {kDeleteAllButtonID, &_SpecialPagesContext::deleteAllButton, CFSTR("ButtonGraphic_DeleteAll.icns"),
     CFSTR("Delete All Command")},
    {kUndoButtonID, &_SpecialPagesContext::undoButton, CFSTR("ButtonGraphic_Undo.icns"), CFSTR("Undo Command")},
    {kMoveUpButtonID, &_SpecialPagesContext::moveUpButton, CFSTR("ButtonGraphic_Move_Up.icns"),
     CFSTR("Move Up Command")},
    {kMoveDownButtonID, &_SpecialPagesContext::moveDownButton, CFSTR("ButtonGraphic_Move_Down.icns"),
     CFSTR("Move Down Command")},
};

// Works like the button table, with a text key in place of picture and help tag.
struct LabelSetUp {
  SInt32 id;
  ControlRef _SpecialPagesContext::*slot;
  CFStringRef key;
};
const LabelSetUp kLabels[] = {
    {kAddCoversLabelID, &_SpecialPagesContext::addCoversLabel, CFSTR("Add Covers Command")},
    {kAddInsertsLabelID, &_SpecialPagesContext::addInsertsLabel, CFSTR("Add Inserts Command")},
    {kAddExceptionsLabelID, &_SpecialPagesContext::addExceptionsLabel, CFSTR("Add Exceptions Command")},
};

struct ColumnTitle {
  DataBrowserPropertyID column;
  CFStringRef key;
};
const ColumnTitle kColumns[] = {
    {kPageColumn, CFSTR("Page(s)")},
    {kTypeColumn, CFSTR("Type Title")},
    {kAttributesColumn, CFSTR("Attributes Title")},
};

void setUpListView(_SpecialPagesContext* context) {
  ControlRef list = context->listView;
  if (!list) return;
  for (const ColumnTitle& c : kColumns) {
    CFStringRef title = CopyLocalizedFormattedString(context->bundle, c.key);
    DataBrowserListViewHeaderDesc header{};
    header.version = kDataBrowserListViewLatestHeaderDesc;
    // The current header is read first and only its title replaced, so the other header settings
    // survive the write back. If the read fails, that column is left alone.
    if (GetDataBrowserListViewHeaderDesc(list, c.column, &header) == noErr) {
      if (header.titleString) CFRelease(header.titleString);  // the copy the call handed out
      header.titleString = title;
      SetDataBrowserListViewHeaderDesc(list, c.column, &header);
    }
    // Balances the copy made at the top of the loop, whether or not the header was changed.
    if (title) CFRelease(title);
  }
  SetDataBrowserTableViewNamedColumnWidth(list, kAttributesColumn, 450);
  DataBrowserPropertyFlags flags = 0;
  GetDataBrowserPropertyFlags(list, kAttributesColumn, &flags);
  // The truncation setting is a field of several bits, so the old value is masked out before the
  // new one is set; OR alone could blend two modes.
  flags = (flags & ~kDataBrowserTruncateTextMask) | kDataBrowserTruncateTextAtEnd;
  SetDataBrowserPropertyFlags(list, kAttributesColumn, flags);
  DataBrowserCallbacks callbacks{};
  // The version has to be set before InitDataBrowserCallbacks, which uses it to decide which
  // layout to fill in. The two callbacks are added afterwards so they are not overwritten.
  callbacks.version = kDataBrowserLatestCallbacks;
  InitDataBrowserCallbacks(&callbacks);
  callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(SpecialPagesListItemDataCallback);
  callbacks.u.v1.itemNotificationCallback = NewDataBrowserItemNotificationUPP(SpecialPagesListItemNotificationCallback);
  SetDataBrowserCallbacks(list, &callbacks);
}

// Finds and sets up the controls (InitializeSpecialPages).
void InitializeSpecialPages(_SpecialPagesContext* context) {
  // Requires userPane to be set already, since each lookup searches inside it.
  ControlRef pane = context->userPane;
  context->listView = FindControlInView(pane, kSpecialPagesListID);
  setUpListView(context);
  for (const LabelSetUp& l : kLabels) {
    ControlRef label = FindControlInView(pane, l.id);
    // The slot is written even when the lookup gives NULL, so code using these fields has to test
    // them.
    context->*l.slot = label;
    SetLocalizedStaticText(context->bundle, l.key, label);
    // The label is resized only after its localized text is in place, as the best size depends on
    // that text.
    if (label) SetControlBestRect(label, 0, NULL, NULL);
  }
  for (const ButtonSetUp& b : kButtons) {
    ControlRef button = FindControlInView(pane, b.id);
    context->*b.slot = button;
    setButtonIcon(button, b.icon);
    if (b.helpTag) setHelpTag(context->bundle, button, b.helpTag);
  }
  // The UPP is created once and kept in the context, because it must outlive this call; Terminate
  // disposes of it.
  if (!context->eventHandlerUPP) context->eventHandlerUPP = NewEventHandlerUPP(SpecialPagesEventHandler);
  static const EventTypeSpec kEvents[] = {{kEventClassControl, kEventControlDraw},
                                          {kEventClassControl, kEventControlHit}};
  // The handler sits on the user pane and receives the context as its user data.
  InstallControlEventHandler(context->userPane, context->eventHandlerUPP, GetEventTypeCount(kEvents), kEvents, context,
                             NULL);
  // The ticket was read before the list view existed, so the rows are filled here from the pages
  // already in the context.
  UpdateSpecialPagesSummary(context->listView, context->frontCover, context->inserts, context->exceptions,
                            context->backCover);
}

const PDEPanelInterfaceTable kSpecialPagesTable = {
    {NULL, NULL, NULL},  SpecialPagesPrologue, SpecialPagesInitialize, SpecialPagesSync,
    SpecialPagesGetSummaryText, SpecialPagesOpen, SpecialPagesClose,      SpecialPagesTerminate};
// Callers get a pointer to a pointer to the table. Both have static storage, so the pointer handed
// out stays valid and needs no release.
PDEPanelInterface kSpecialPagesInterface = {&kSpecialPagesTable};

}  // namespace

extern "C" __attribute__((visibility("default"))) OSStatus GetSpecialPagesPanelInterface(PDEPanelInterface** out) {
  if (out) *out = &kSpecialPagesInterface;
  return noErr;
}

// A NULL ticket, a missing key and a failed read all count as booklet layout off.
bool SpecialPagesBookletLayoutOn(PMTicketRef ticket) {
  Boolean on = false;
  return ticket && PMTicketGetBoolean(ticket, kPMTopLevel, kPMTopLevel, kBookletLayoutKey, &on) == noErr && on;
}

OSStatus SpecialPagesPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                              UInt32* maxH, UInt32* maxV) {
  if (!context) return kPanelError;
  // Zeroed memory is essential: later code takes NULL to mean not yet created and opened as false.
  // The struct is plain data, so no constructor is needed.
  auto* panel = static_cast<_SpecialPagesContext*>(calloc(1, sizeof(_SpecialPagesContext)));
  if (!panel) return kPanelError;
  panel->bundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  // Without a bundle the title is a constant string. Terminate releases the title in both cases,
  // which is harmless for a constant.
  panel->title = panel->bundle ? CFBundleCopyLocalizedString(panel->bundle, CFSTR("SpecialPagesTitle"),
                                                             CFSTR("SpecialPagesTitle"), CFSTR("Localizable"))
                               : CFSTR("SpecialPagesTitle");
  _specialPagesContext = panel;
  *context = reinterpret_cast<PMPDEContext>(panel);
  if (creator) *creator = kShellSignature;
  if (kind) *kind = CFSTR(kOrvelPDEKind);
  // The title is lent without an extra retain; the context keeps its reference until Terminate.
  if (title) *title = panel->title;
  if (maxH) *maxH = kOrvelPDEMaxH;
  if (maxV) *maxV = kOrvelPDEMaxV;
  return noErr;
}

OSStatus SpecialPagesInitialize(PMPDEContext context, PMPDEFlags*, PMPDERef, ControlRef pane,
                                PMPrintSession session) {
  _SpecialPagesContext* panel = asPanel(context);
  if (!panel || !pane || !session) return kPanelError;
  panel->shellPane = pane;
  // The lists are created only when absent, so a repeated call does not leak the earlier ones.
  // Direction 1 then fills them from the ticket.
  if (!panel->exceptions) panel->exceptions = new ExceptionPageList;
  if (!panel->inserts) panel->inserts = new InsertList;
  return SpecialPagesSync(context, session, 1);
}

// A missing context gives kPanelError, while a session without a settings ticket gives kSyncError,
// and in both cases the panel's pages are unchanged.
OSStatus SpecialPagesSync(PMPDEContext context, PMPrintSession session, Boolean direction) {
  _SpecialPagesContext* panel = asPanel(context);
  if (!panel) return kPanelError;
  PMTicketRef ticket = settingsTicket(session);
  if (!ticket) return kSyncError;
  return SpecialPagesSyncTicket(panel, ticket, direction);
}

OSStatus SpecialPagesSyncTicket(_SpecialPagesContext* panel, PMTicketRef ticket, Boolean direction) {
  if (!panel || !ticket) return kPanelError;
  // The ticket is stored before either direction runs, because UpdateSpecialPagesUI reads the
  // layout settings from it. No reference is taken.
  panel->ticket = ticket;
  OSStatus status = noErr;
  if (direction == 0) {
    // The first failure is the answer; every key is still written.
    auto keep = [&status](OSStatus s) {
      // For example, results of noErr, -108 and -50 in that order give -108.
      if (status == noErr) status = s;
    };
    keep(writeList(ticket, kInsertListKey, panel->inserts));
    keep(writeList(ticket, kExceptionListKey, panel->exceptions));
    // writeList drops the pad count for a stored list; covers need the same here, so a job with
    // any kind of special page carries no pad count.
    if (panel->frontCover || panel->backCover) PMTicketReleaseItem(ticket, kNoOfPadsKey);
    keep(SyncCovers(ticket, 0, &panel->frontCover, &panel->backCover));
    UpdateSpecialPagesUI(panel);
    return status;
  }
  // Reading replaces the panel's state, so covers and job stock of the previous ticket are dropped
  // even when the new one has none.
  deleteAndNull(panel->frontCover);
  deleteAndNull(panel->backCover);
  if (!panel->inserts) panel->inserts = new InsertList;
  if (!panel->exceptions) panel->exceptions = new ExceptionPageList;
  readList<Insert>(ticket, kInsertListKey, panel->inserts);
  readList<ExceptionPage>(ticket, kExceptionListKey, panel->exceptions);
  deleteAndNull(panel->jobStock);
  CFDictionaryRef jobStock = NULL;
  // The look-up's status is the answer; a job without a stock of its own
  // is no failure.
  status = PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kJobLevelStockKey, &jobStock);
  if (status == kPMKeyNotFound) status = noErr;
  if (status == noErr && jobStock) panel->jobStock = new Stock(jobStock);
  // The status can be ignored: with these non-null arguments the read direction returns noErr, and
  // a missing cover shows up as a NULL pointer.
  SyncCovers(ticket, 1, &panel->frontCover, &panel->backCover);
  UpdateSpecialPagesSummary(panel->listView, panel->frontCover, panel->inserts, panel->exceptions, panel->backCover);
  UpdateSpecialPagesUI(panel);
  return status;
}

OSStatus SyncCovers(PMTicketRef ticket, Boolean direction, Cover** front, Cover** back) {
  if (!ticket || !front || !back) return paramErr;
  if (direction == 0) {
    // Both covers are written even if the first write fails; when both fail, the front cover's
    // status is returned.
    OSStatus status = writeCover(ticket, kFrontCoverKey, *front);
    OSStatus backStatus = writeCover(ticket, kBackCoverKey, *back);
    return status != noErr ? status : backStatus;
  }
  // The old covers are deleted through the caller's pointers, so on entry each must be NULL or an
  // owned object.
  delete *front;
  *front = NULL;
  if (CFDictionaryRef dict = ticketDictionary(ticket, kFrontCoverKey)) *front = new Cover(dict);
  delete *back;
  *back = NULL;
  // With booklet layout on, any back cover stored in the ticket is ignored, and no front cover
  // means no back cover. The clone gives each pointer its own object, so both can be deleted
  // separately.
  if (SpecialPagesBookletLayoutOn(ticket)) {
    if (*front) *back = (*front)->clone();
  } else if (CFDictionaryRef dict = ticketDictionary(ticket, kBackCoverKey)) {
    *back = new Cover(dict);
  }
  return noErr;
}

// The panel offers no summary: both arrays are set to NULL, even when the context is missing and
// an error is returned.
OSStatus SpecialPagesGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
  if (titles) *titles = NULL;
  if (values) *values = NULL;
  return asPanel(context) ? noErr : kPanelError;
}

OSStatus SpecialPagesOpen(PMPDEContext context) {
  _SpecialPagesContext* panel = asPanel(context);
  // Only a successful Open sets the flag, so a failed attempt can be repeated while a second Open
  // after success is refused.
  if (!panel || panel->opened) return kPanelError;
  IBNibRef nib = NULL;
  WindowRef window = NULL;
  OSStatus status = CreateNibReferenceWithCFBundle(panel->bundle, kSpecialPagesNibName, &nib);
  if (status != noErr) {
    fprintf(stderr, "!! Failed to load nib from bundle.\n");
  } else if ((status = CreateWindowFromNib(nib, kSpecialPagesWindowName, &window)) != noErr) {
    fprintf(stderr, "!! Failed to create window from nib.\n");
  } else {
    ControlRef userPane = StockDialogControl(window, kSpecialPagesUserPaneID);
    if (!userPane) {
      status = errUnknownControl;
      fprintf(stderr, "!! Failed to get user pane control reference.\n");
    } else {
      // The pane has to move into the shell's pane before the nib window is disposed of below,
      // since disposing of a window also destroys the controls still in it.
      EmbedViewCentredInPane(userPane, panel->shellPane);
      // InitializeSpecialPages finds its controls through userPane, so the field is set first.
      panel->userPane = userPane;
      panel->opened = true;
      InitializeSpecialPages(panel);
    }
  }
  if (window) DisposeWindow(window);
  if (nib) DisposeNibReference(nib);
  // Also reached after a failure; buttons that were never found are NULL and are skipped.
  UpdateSpecialPagesUI(panel);
  return status;
}

// Closing changes nothing: pages, controls and the opened flag stay until Terminate.
OSStatus SpecialPagesClose(PMPDEContext context) { return asPanel(context) ? noErr : kPanelError; }

OSStatus SpecialPagesTerminate(PMPDEContext context, OSStatus) {
  _SpecialPagesContext* panel = asPanel(context);
  if (!panel) return kPanelError;
  // The context is released with free, which runs no destructors, so each owned object has to be
  // deleted explicitly first. A new owned field needs a line here.
  deleteAndNull(panel->exceptions);
  deleteAndNull(panel->inserts);
  deleteAndNull(panel->frontCover);
  deleteAndNull(panel->backCover);
  deleteAndNull(panel->jobStock);
  deleteAndNull(panel->undoExceptions);
  deleteAndNull(panel->undoInserts);
  deleteAndNull(panel->undoFrontCover);
  deleteAndNull(panel->undoBackCover);
  if (panel->eventHandlerUPP) DisposeEventHandlerUPP(panel->eventHandlerUPP);
  if (panel->title) CFRelease(panel->title);
  // The global is cleared only if it still names this context, because a later Prologue may have
  // pointed it at another one.
  if (_specialPagesContext == panel) _specialPagesContext = NULL;
  free(panel);
  return noErr;
}

void UpdateSpecialPagesUI(_SpecialPagesContext* context) {
  if (!context) return;
  Boolean nUp = false;
  // A missing N-up key counts as off. With N-up true and booklet false, enabled is false: either
  // layout alone blocks inserts and exceptions.
  const bool layoutNUp = context->ticket &&
                         PMTicketGetBoolean(context->ticket, kPMTopLevel, kPMTopLevel, kLayoutNUpKey, &nUp) == noErr &&
                         nUp;
  const bool enabled = !layoutNUp && !SpecialPagesBookletLayoutOn(context->ticket);
  // Other buttons are not touched here. Both of these are NULL until Open has found them, as in
  // the Sync made by Initialize.
  for (ControlRef button : {context->addInsertsButton, context->addExceptionsButton}) {
    if (!button) continue;
    if (enabled)
      EnableControl(button);
    else
      DisableControl(button);
  }
}
