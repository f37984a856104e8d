// The PPD check of a stand-in print dialog, over the printing system's own
// PPD reader (libcups).
#include "platform/print/HostSupport.h"

#include "platform/print.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

// The PPD calls of libcups are deprecated in favour of IPP; PPD files are
// still what printer drivers ship, so this file reads them with them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// A text of the PPD in its own encoding, as a new string; NULL for none.
CFStringRef copyPPDText(const ppd_file_t* ppd, const char* text) {
  if (!text) return nullptr;
  const char* encodingName = ppd->lang_encoding ? ppd->lang_encoding : "";
  bool utf8 = std::strcmp(encodingName, "UTF-8") == 0 || std::strcmp(encodingName, "UTF8") == 0;
  CFStringRef result = CFStringCreateWithCString(nullptr, text, utf8 ? kCFStringEncodingUTF8 : kCFStringEncodingISOLatin1);
  // A file that says UTF-8 but is not: read its bytes as ISO Latin 1, which
  // takes every byte, rather than losing the text.
  if (!result && utf8) result = CFStringCreateWithCString(nullptr, text, kCFStringEncodingISOLatin1);
  return result;
}

CFStringRef copyUTF8(const std::string& text) {
  CFStringRef result = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  return result ? result : CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingISOLatin1);
}

template <typename T>
void clear(T* out) {
  if (out) *out = nullptr;
}

}  // namespace

OSStatus PlatformCheckPPDFile(const char* path, CFStringRef* manufacturer, CFStringRef* nickName,
                              CFStringRef* errorText) {
  clear(manufacturer);
  clear(nickName);
  clear(errorText);
  if (!path) {
    if (errorText) *errorText = copyUTF8("no PPD file given");
    return kPMInvalidParameter;
  }
  errno = 0;
  std::unique_ptr<ppd_file_t, PPDCloser> ppd(ppdOpenFile(path));
  if (!ppd) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    std::string why = std::string(path) + ": ";
    if (status == PPD_FILE_OPEN_ERROR)
      why += std::strerror(errno ? errno : ENOENT);
    else
      why += "line " + std::to_string(line) + ": " + ppdErrorString(status);
    if (errorText) *errorText = copyUTF8(why);
    return kPMReadFailed;
  }
  if (manufacturer) *manufacturer = copyPPDText(ppd.get(), ppd->manufacturer);
  if (nickName) *nickName = copyPPDText(ppd.get(), ppd->nickname);
  return kPMNoError;
}

CFStringRef PlatformCopyPPDMakeAndModel(const char* path) {
  if (!path) return nullptr;
  std::unique_ptr<ppd_file_t, PPDCloser> ppd(ppdOpenFile(path));
  if (!ppd) return nullptr;
  for (const char* text : {ppd->nickname, ppd->modelname}) {
    if (!text || !*text) continue;
    if (CFStringRef name = copyPPDText(ppd.get(), text)) return name;
  }
  return nullptr;
}

#pragma GCC diagnostic pop
