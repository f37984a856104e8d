// The run functions of the Paper/Output panel's dialogs.
//
// Process-wide state: gPaperOutputDialogs (below). A dialog that is built
// puts its run function in its slot here.
#include "paperoutput/PaperOutputDialogs.h"

#include "paperoutput/BookletCreationDialog.h"
#include "paperoutput/PadPrintDialog.h"

PaperOutputDialogs gPaperOutputDialogs = {
    /* savedJob */ nullptr,
    /* backgroundFormSetup */ nullptr,
    /* oneStaple */ nullptr,
    /* twoStaples */ nullptr,
    /* centerStaple */ nullptr,
    /* bind */ nullptr,
    /* holePunch */ nullptr,
    /* zFold */ nullptr,
    /* custom */ nullptr,
    /* multiple */ nullptr,
    /* advancedFold */ nullptr,
    /* offset */ nullptr,
    /* coilPunch */ nullptr,
    /* padPrint */ RunModalPadPrintDialog,
    /* bookletCreation */ RunModalBookletCreationDialog,
};
