// Which papers the finishers take, read from the current print session's
// page format: its paper-info ticket "com.apple.print.PaperInfoTicket" and
// there "com.apple.print.PaperInfo.PMPaperName", the printing system's
// paper name.
//
// Paper names are matched by the parts media names are built from, so that
// a size is never found inside another one's name: a PWG self-describing
// name ("iso_a4_210x297mm") or a legacy one ("iso-a4", "tabloid") is split
// into its class ("iso", "na", "jis", ...), its size name ("a4") and, for
// the self-describing form, its dimensions ("210x297"). A listed legacy
// name ("na-letter") matches that class and size name in either form; "b4"
// is the JIS B4 (class "jis"), "a3" the ISO A3 and SRA3 (class "iso"); a
// listed dimension ("12x18") matches the dimensions of a self-describing
// name. A name of any other shape (a PPD size name such as "Oversized A4")
// is searched for the listed names and dimensions as they are written.
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"

// The paper name of the current print session's page format (caller
// releases), or NULL when it cannot be read.
CFStringRef CopyCurrentPaperName(void);
// The paper rectangle ("com.apple.print.PaperInfo.PMUnadjustedPaperRect",
// points) of the current print session's page format; false when it
// cannot be read.
Boolean GetCurrentPaperRect(PMRect* rect);

// Whether the paper name is one the square-fold and trimming unit takes.
Boolean IsSupportedFinisherPaperName(CFStringRef paperName);
// Whether the current paper is one the square-fold and trimming unit takes;
// false when the paper name cannot be read.
Boolean checkForSupportedPaperSize(void);

// Whether the paper name is A4 or Letter, the papers the coil punch takes.
Boolean IsCoilPunchPaperName(CFStringRef paperName);

// The sizes the square-fold and trimming unit takes, as the refusal alerts
// list them after their localized explanation (caller releases).
CFStringRef SupportedFinisherPaperSizesText(void);
