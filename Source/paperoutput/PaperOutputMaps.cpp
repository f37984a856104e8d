// The Paper/Output panel's setting maps.
#include "paperoutput/PaperOutputMaps.h"

// Pairs key strings with integer codes for the panel's three fixed popups. The panel hands each
// table to PopulatePopupButtonFromMap, then selects the stored code with
// SetPopupButtonToTicketValue. The tables are declared without a length, so the row with the null
// string marks the end and must stay last.
const _SettingMap JobTypeMap[] = {{CFSTR("Normal Print"), 1, 0, nullptr, false},
                                  {CFSTR("SavedJob"), 3, 0, nullptr, false},
                                  {CFSTR("BackgroundForms"), 9, 0, nullptr, false},
                                  {nullptr, 0, 0, nullptr, false}};

const _SettingMap DuplexMap[] = {{CFSTR("Simplex"), 1, 0, nullptr, false},
                                 {CFSTR("DuplexLong"), 2, 0, nullptr, false},
                                 {CFSTR("DuplexShort"), 3, 0, nullptr, false},
                                 {nullptr, 0, 0, nullptr, false}};

// The first row holds kSettingMapUnsetValue, so a job without a colour choice still has an item to
// show.
const _SettingMap OutputColorMap[] = {{CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, nullptr, false},
                                      {CFSTR("Output Grayscale"), 1, 0, nullptr, false},
                                      {CFSTR("Output Color"), 2, 0, nullptr, false},
                                      {nullptr, 0, 0, nullptr, false}};
