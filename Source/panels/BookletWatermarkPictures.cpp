// The Booklet/Watermark panel's pictures.
#include "panels/BookletWatermarkPictures.h"

#include "panels/BookletWatermarkContext.h"
#include "paperoutput/BookletCreationDialog.h"
#include "services/ImageImportManager.h"


// Draws the panel's two pictures from the context passed as user data. The booklet picture's name
// is looked up afresh from fold, layout and outlines at each draw, so a changed setting shows at
// the next redraw; the preview comes from the context's own preview record.
CFStringRef BookletPictureName(const _BookletWatermarkContext* c) {
  return BookletPreviewPicture(c->bookletFold, c->bookletLayout, c->drawOutlines);
}

OSStatus bookletWatermarkDrawEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_BookletWatermarkContext*>(userData);
  ControlRef control = NULL;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control);
  ControlID id{};
  // The id counts only together with the panel's signature.
  if (!c || !control || GetControlID(control, &id) != noErr || id.signature != kBookletWatermarkSignature)
    return eventNotHandledErr;
  if (id.id == kBWBookletPictureID) {
    DrawImage(BookletPictureName(c), control, false);
  } else if (id.id == kBWWatermarkPreviewID) {
    DrawWatermarkPreviewInView(&c->preview, event, control);
  }
  return eventNotHandledErr;
}
