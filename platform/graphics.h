// The graphics area: geometry, drawing contexts over cairo, images, image
// sources, icons, graphics importers and the port-based drawing calls.
#pragma once

#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/system/Files.h"
#include "platform/graphics/MacMemory.h"
#include "platform/graphics/ImageCompression.h"
#include "platform/graphics/Icons.h"
