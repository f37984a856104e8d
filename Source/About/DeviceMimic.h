// The name of the picture of the printer's configuration (its "mimic"),
// chosen by the finishers the PPD's installable options say are installed.
//
// Process-wide state: none (the installed options are the shell's,
// PPDAccess.h). Main thread only.
#pragma once

#include "platform/cf.h"

#define kMimicFinishingArchitecture CFSTR("Mimic_TQ_Lumora_4255_4280_HC Standard+KNQ.gif")
#define kMimicBookletMaker CFSTR("Mimic_TQ_Lumora_4255_4280_HC Standard+WBL.gif")
#define kMimicStandard CFSTR("Mimic_TQ_Lumora_4255_4280 HC Standard.gif")

// "Option1" "KNQ" (the finishing-architecture finisher) names the KNQ
// picture, else "Option2" "True" (the booklet maker) the WBL picture, else
// (also when the options cannot be read) the standard one. The answer is a
// constant string: releasing it is allowed and does nothing.
CFStringRef CopyDeviceMimicFilename();
