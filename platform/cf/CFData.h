// CFData: declarations come with its implementation.
#pragma once

#include "platform/cf/CFBase.h"
