// The core-types area of the platform stand-in: reference-counted core
// types, property lists, string tables, bundles and plug-ins, locales and
// number formatters, run loops and message ports, user notifications.
//
// The product includes this one header. The declarations live in the
// headers of the cf/ folder, one per type family.
#pragma once

#include "platform/cf/MacTypes.h"
#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFCharacterSet.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFArray.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFSet.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFDate.h"
#include "platform/cf/CFUUID.h"
#include "platform/cf/CFURL.h"
#include "platform/cf/CFPropertyList.h"
#include "platform/cf/CFBundle.h"
#include "platform/cf/CFPlugIn.h"
#include "platform/cf/CFLocale.h"
#include "platform/cf/CFNumberFormatter.h"
#include "platform/cf/CFRunLoop.h"
#include "platform/cf/CFMessagePort.h"
#include "platform/cf/CFUserNotification.h"
