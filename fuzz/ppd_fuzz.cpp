// libFuzzer target for PPD files as the product reads them: libcups opens
// the bytes, then the shell's readers run over the result (the printing
// system's check of the file, the text encoding, every option's translations
// and default, menus filled with the choices, and the installed options of
// the "InstallableOptions" group). Any bytes give a PPD or a failure, never
// a crash; a menu holds no more items than the option has choices.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "services/PPDAccess.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The input as a file the printing system's check can open by path.
struct InputFile {
  int fd = ::memfd_create("ppd_fuzz", 0);
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  ~InputFile() { ::close(fd); }
  bool fill(const uint8_t* bytes, size_t size) {
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
    for (size_t done = 0; done < size;) {
      ssize_t n = ::write(fd, bytes + done, size - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
};

void readOptions(ppd_file_t* ppd) {
  PPDGetEncoding(ppd);
  MenuRef menu = nullptr;
  check(CreateNewMenu(1, 0, &menu) == noErr && menu);
  for (const _PPDMainKeywordMap* row = MainKeywordMap; row->mainKeyword; ++row) {
    CFStringRef defaultChoice = PPDCopyDefaultChoice(ppd, row->mainKeyword);
    if (defaultChoice) {
      CFStringRef text = PPDCopyChoiceText(ppd, row->mainKeyword, defaultChoice);
      if (text) CFRelease(text);
      CFRelease(defaultChoice);
    }
    char keyword[64];
    check(CFStringGetCString(row->mainKeyword, keyword, sizeof keyword, kCFStringEncodingUTF8));
    ppd_option_t* option = ppdFindOption(ppd, keyword);
    for (Boolean onlyNonConflicting : {false, true}) {
      UInt16 count = PPDPopulateMenuWithChoices(menu, ppd, row->mainKeyword, 'fuzz', onlyNonConflicting);
      check(count == CountMenuItems(menu));
      check(count <= (option ? option->num_choices : 0));
    }
  }
  ReleaseMenu(menu);

  ppdMarkDefaults(ppd);
  if (LoadInstallableOptions(ppd, InstalledFeatures)) {
    for (const _InstalledFeatureMap* row = InstalledFeatures; row->featureKey; ++row) {
      getInstalledFeature(row->featureKey);
      SInt32 value = 0;
      getInstallableOptionTicketValue(row->featureKey, &value);
    }
    UnloadInstallableOptions();
  }
}

}  // namespace

// libcups itself loses a copied text when some malformed PPDs fail to open
// (it happens with a bare ppdOpenFile and ppdClose too); that is not ours to
// mend, and would hide every later finding.
extern "C" const char* __lsan_default_suppressions() { return "leak:_ppdOpen\n"; }

// The same loss makes almost every malformed input allocate more than it
// frees, and libFuzzer then runs a full leak check after each of them, which
// leaves the target a few dozen runs a second. So the check after each input
// is off unless the command line asks for it (-detect_leaks=1); the leak
// check at the end of the run still reports what is lost, ours included.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::string((*argv)[i]).rfind("-detect_leaks=", 0) == 0) return 0;
  static std::vector<char*> args;
  static char noLeakCheck[] = "-detect_leaks=0";
  args.assign(*argv, *argv + *argc);
  args.push_back(noLeakCheck);
  args.push_back(nullptr);
  *argv = args.data();
  ++*argc;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 20)) return 0;
  static InputFile input;
  if (!input.fill(bytes, size)) return 0;

  CFStringRef manufacturer = nullptr, nickName = nullptr, errorText = nullptr;
  OSStatus status = PlatformCheckPPDFile(input.path.c_str(), &manufacturer, &nickName, &errorText);
  // A failure says why and hands out nothing else; a success no reason.
  check(status == noErr ? errorText == nullptr : (errorText && !manufacturer && !nickName));
  if (manufacturer) CFRelease(manufacturer);
  if (nickName) CFRelease(nickName);
  if (errorText) CFRelease(errorText);

  ppd_file_t* ppd = ppdOpenFile(input.path.c_str());
  check((ppd != nullptr) == (status == noErr));
  if (!ppd) return 0;
  readOptions(ppd);
  ppdClose(ppd);
  return 0;
}
#pragma GCC diagnostic pop
