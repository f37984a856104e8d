// The run functions of the Booklet/Watermark panel's dialogs.
//
// Process-wide state: gBookletWatermarkDialogs (below). A dialog that is
// built puts its run function in its slot here.
#include "panels/BookletWatermarkDialogs.h"

#include "panels/BackgroundFormDialogs.h"

BookletWatermarkDialogs gBookletWatermarkDialogs = {
    /* backgroundFormSetup */ RunModalBackgroundFormSetup,
};
