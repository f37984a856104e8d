// The run functions of the Paper/Output panel's dialogs.
//
// Process-wide state: gPaperOutputDialogs (below), one run function in
// each slot.
#include "paperoutput/PaperOutputDialogs.h"

#include "panels/BackgroundFormDialogs.h"
#include "paperoutput/BookletCreationDialog.h"
#include "paperoutput/PadPrintDialog.h"
#include "paperoutput/SavedJobDialog.h"
#include "paperoutput/finishing/AdvancedFoldDialog.h"
#include "paperoutput/finishing/CoilPunchDialog.h"
#include "paperoutput/finishing/CustomFinishingDialog.h"
#include "paperoutput/finishing/DynamicFinishingDialogs.h"
#include "paperoutput/finishing/MultipleFinishingDialog.h"
#include "paperoutput/finishing/OffsetFinishingDialog.h"
#include "paperoutput/finishing/ZFoldFinishingDialog.h"

PaperOutputDialogs gPaperOutputDialogs = {
    /* savedJob */ RunModalSavedJobDialog,
    /* backgroundFormSetup */ RunModalCreateBackgroundFormSetup,
    /* oneStaple */ RunModal1StapleFinishingDialog,
    /* twoStaples */ RunModal2StaplesFinishingDialog,
    /* centerStaple */ RunModalCenterStapleFinishingDialog,
    /* bind */ RunModalBindFinishingDialog,
    /* holePunch */ RunModalHolePunchFinishingDialog,
    /* zFold */ RunModalZFoldFinishingDialog,
    /* custom */ RunModalCustomFinishingDialog,
    /* multiple */ RunModalMultipleFinishingDialog,
    /* advancedFold */ RunModalAdvancedFoldFinishingDialog,
    /* offset */ RunModalOffsetFinishingDialog,
    /* coilPunch */ RunModalCoilPunchFinishingDialog,
    /* padPrint */ RunModalPadPrintDialog,
    /* bookletCreation */ RunModalBookletCreationDialog,
};
