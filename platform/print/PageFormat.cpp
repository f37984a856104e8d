// The session's page format from the printer's PPD: the paper name and the
// paper and page rectangles of one of its page sizes (libcups reads the
// PPD; its PWG media table gives the printing system's paper name).
#include "platform/print/HostSupport.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/print.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <cups/pwg.h>

namespace {

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// The PPD file's path of the session's printer, or "".
std::string ppdPathOf(PMPrintSession session) {
  PMPrinter printer = nullptr;
  CFURLRef url = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != kPMNoError ||
      PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url) != kPMNoError || !url)
    return {};
  char path[4096] = {};
  if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) return {};
  return path;
}

// The paper-info ticket inside the session's page format.
PMTicketRef paperInfoOf(PMPrintSession session) {
  CFTypeRef data = nullptr;
  SInt32 handle = 0;
  if (PMSessionGetDataFromSession(session, kPDE_PMPageFormatRef, &data) != kPMNoError || !data ||
      CFGetTypeID(data) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle))
    return nullptr;
  PMTicketRef paper = nullptr;
  if (PMTicketGetTicket(PlatformTicketFromHandle(handle), kPMPaperInfoTicket, 0, &paper) != kPMNoError) return nullptr;
  return paper;
}

// The printing system's name of a PPD page size: the legacy media name
// ("na-letter", "iso-a4", "jis-b4") when there is one, else the PWG
// self-describing name ("oe_12x18in_12x18in"), else the PPD's own keyword.
std::string paperNameOf(const char* keyword) {
  const pwg_media_t* media = pwgMediaForPPD(keyword);
  if (media && media->legacy) return media->legacy;
  if (media && media->pwg) return media->pwg;
  return keyword;
}

}  // namespace

extern "C" OSStatus PlatformSessionSetPaper(PMPrintSession session, const char* pageSize) {
  PMTicketRef paper = paperInfoOf(session);
  if (!paper) return kPMInvalidPrintSession;
  const std::string path = ppdPathOf(session);
  if (path.empty()) return kPMKeyNotFound;
  std::unique_ptr<ppd_file_t, PPDCloser> ppd(ppdOpenFile(path.c_str()));
  if (!ppd) return kPMReadFailed;
  ppdMarkDefaults(ppd.get());
  // ppdPageSize(NULL) answers the marked (default) size.
  const ppd_size_t* size = ppdPageSize(ppd.get(), pageSize);
  if (!size || size->length <= 0 || size->width <= 0) return kPMKeyNotFound;
  if (pageSize && std::strcmp(size->name, pageSize) != 0) return kPMKeyNotFound;

  // Rectangles in points with the imageable area's top left as the origin,
  // as the printing system gives them: the page is the imageable area, the
  // paper reaches beyond it by the margins.
  const double top = size->length - size->top;
  const PMRect paperRect{-top, -size->left, size->length - top, size->width - size->left};
  const PMRect pageRect{0, 0, size->top - size->bottom, size->right - size->left};
  const std::string name = paperNameOf(size->name);
  CFStringRef paperName = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
  if (!paperName) paperName = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingISOLatin1);
  OSStatus status = PMTicketSetCFString(paper, kPlatformPrintClient, kPMPaperNameKey, paperName, false);
  CFRelease(paperName);
  if (status == kPMNoError)
    status = PMTicketSetPMRect(paper, kPlatformPrintClient, kPMUnadjustedPaperRectKey, &paperRect, false);
  if (status == kPMNoError)
    status = PMTicketSetPMRect(paper, kPlatformPrintClient, kPMUnadjustedPageRectKey, &pageRect, false);
  return status;
}

#pragma GCC diagnostic pop
