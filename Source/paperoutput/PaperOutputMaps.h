// The setting maps of the Paper/Output panel's popups: job type, two-sided
// printing and output colour (rows of SettingMap.h, in the order the popups
// list them).
//
// No process-wide state beyond the constant tables.
#pragma once

#include "services/SettingMap.h"

// 1 "Normal Print", 3 "SavedJob", 9 "BackgroundForms".
extern const _SettingMap JobTypeMap[];
// 1 "Simplex", 2 "DuplexLong", 3 "DuplexShort".
extern const _SettingMap DuplexMap[];
// Printer default, 1 "Output Grayscale", 2 "Output Color".
extern const _SettingMap OutputColorMap[];

// The command of the job-type popup's items.
enum { kJobTypePopupCommand = 'Vjob' };
