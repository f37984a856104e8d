// The Booklet/Watermark panel's two pictures: the booklet picture, chosen
// by the booklet layout, the fold and the page borders, and the watermark
// preview, page 1 of the rendered watermark document fitted into the
// preview pane and framed.
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

struct _BookletWatermarkContext;

// The booklet picture's file name for the context's values (never NULL).
CFStringRef BookletPictureName(const _BookletWatermarkContext* context);

// The draw handler of panes 6004 and 6008 (user data: the context). It
// always answers eventNotHandledErr so the control's own drawing runs too.
// The preview is drawn into the draw event's own context, so the panel
// keeps no drawing context of its own; before the first render (or with
// no watermark) it shows a blank page of the job's shape.
OSStatus bookletWatermarkDrawEventHandler(EventHandlerCallRef next, EventRef event, void* userData);
