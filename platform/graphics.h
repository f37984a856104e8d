// The graphics area: geometry, data providers and consumers, drawing
// contexts over cairo (bitmaps and PDF pages), images, image sources, PDF
// documents, text layout, fonts and font subsets, icons, graphics
// importers and the port-based drawing calls.
#pragma once

#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGDataProvider.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPDFContext.h"
#include "platform/graphics/CGPDFDocument.h"
#include "platform/graphics/FixMath.h"
#include "platform/graphics/ATSUnicode.h"
#include "platform/graphics/CGFont.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/system/Files.h"
#include "platform/graphics/MacMemory.h"
#include "platform/graphics/ImageCompression.h"
#include "platform/graphics/Icons.h"
