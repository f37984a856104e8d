// The Paper/Output panel's picture panes: the job type, two-sided printing,
// output colour, production finishing and the office staple and punch
// pictures, chosen from the panel's context on every draw and drawn from
// the bundle's artwork (ImageImportManager.h).
//
// A pane's picture is a list of layers: the first is drawn erasing the
// pane, each further one over it.
//
// No process-wide state.
#pragma once

#include <vector>

#include "platform/cf.h"
#include "platform/ui.h"

struct _PaperOutputContext;

// Numbers of the picture panes ('VPDE' IDs).
enum {
  kPaperOutputJobTypeIconID = 104,
  kPaperOutputDuplexIconID = 111,
  kPaperOutputOfficeStapleIconID = 114,
  kPaperOutputOfficePunchIconID = 117,
  kPaperOutputOutputColorIconID = 120,
  kPaperOutputFinishingIconID = 124,
  // The draw handler looks at panes numbered from the first to the last.
  kPaperOutputFirstPictureID = 104,
  kPaperOutputLastPictureID = 129
};

// One picture of a pane; the names are constants (not owned).
struct PaperOutputPictureLayer {
  CFStringRef name;
  Boolean noErase;  // false for the first layer
};

// The layers the pane with that number shows for the context (empty: no
// picture). The job-type pane reads the job-type popup, the office panes
// their popups; the others read only the context's fields.
std::vector<PaperOutputPictureLayer> PaperOutputPictureLayers(const _PaperOutputContext* context, SInt32 paneID);

// The picture pane draw handler, for {'cntl', 4 (draw)}: draws the layers of
// a visible pane whose ID has signature 'VPDE' and a number from 104 to 129
// with DrawImage; always answers eventNotHandledErr.
OSStatus pdeShellPaperOutputDrawIconEventHandler(EventHandlerCallRef callRef, EventRef event, void* context);
