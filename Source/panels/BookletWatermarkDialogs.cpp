// The run functions of the Booklet/Watermark panel's dialogs.
//
// Process-wide state: gBookletWatermarkDialogs (below), one run function in
// each slot.
#include "panels/BookletWatermarkDialogs.h"

#include "panels/BackgroundFormDialogs.h"

BookletWatermarkDialogs gBookletWatermarkDialogs = {
    /* backgroundFormSetup */ RunModalBackgroundFormSetup,
};
