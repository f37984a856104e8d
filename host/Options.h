// The command line of pde-host.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
  std::string ppd;                  // the printer's PPD file
  std::string deviceURI;            // the printer's device URI
  std::string printerName;          // empty: the PPD's nickname
  std::string paper;                // empty: the PPD's default page size
  std::string document;             // empty: the document has no name
  std::string ticket;               // empty: start from the session's own ticket
  std::string bundle;               // the print-dialog extension to load
  bool bundleGiven = false;         // --bundle was on the command line
  std::string script;               // empty: no script
  std::string out;                  // empty: standard output
  std::string snapshot;             // empty: no picture of the dialog's window
  std::string snapshotDir;          // empty: no pictures of modal windows
  bool dump = false;
  bool help = false;
};

// The defaults the build gives: the sample printer and the bundle.
struct Defaults {
  std::string ppd;
  std::string deviceURI;
  std::string bundle;
};

// Parses argv[1..]; on a bad command line answers nullopt and sets *error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, const Defaults& defaults,
                                    std::string* error);

// The text of --help.
std::string usage();

}  // namespace host
