/*
 * Parses pde-host's arguments into an Options value and holds the help text. Defaults are filled
 * in first, then arguments are taken from left to right: the two flags are matched directly, and
 * the rest are looked up in a table that ties a name to the field it sets. The first bad argument
 * ends parsing with a message and no options.
 */
#include "host/Options.h"

#include <utility>

namespace host {

namespace {

// The pointer to member lets one assignment in parseOptions serve every row.
struct ValueOption {
  const char* name;
  std::string Options::*field;
};

// A new string option needs a field in Options and a row here; usage() is separate text and must
// be updated by hand.
constexpr ValueOption kValueOptions[] = {
    {"--ppd", &Options::ppd},       {"--device-uri", &Options::deviceURI}, {"--printer-name", &Options::printerName},
    {"--paper", &Options::paper},   {"--document", &Options::document},
    {"--ticket", &Options::ticket}, {"--bundle", &Options::bundle},        {"--script", &Options::script},
    {"--out", &Options::out},       {"--snapshot", &Options::snapshot},    {"--snapshot-dir", &Options::snapshotDir},
};

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, const Defaults& defaults,
                                    std::string* error) {
  Options options;
  options.ppd = defaults.ppd;
  options.deviceURI = defaults.deviceURI;
  // bundleGiven stays false here, which lets the caller tell this default from a bundle named by
  // the user.
  options.bundle = defaults.bundle;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--dump") {
      options.dump = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a bad argument after --help is still an error.
      options.help = true;
      continue;
    }
    // --name VALUE or --name=VALUE.
    std::string name = arg;
    std::optional<std::string> value;
    // Splits at the first '=', so "--out=a=b" gives the name "--out" and the value "a=b".
    // "--dump=1" also lands here and is refused, as the table has no --dump.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const ValueOption* option = nullptr;
    for (const ValueOption& candidate : kValueOptions)
      if (name == candidate.name) option = &candidate;
    if (!option) {
      *error = "unknown argument: " + arg;
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        *error = name + " needs a value";
        return std::nullopt;
      }
      // Takes the next argument whatever it looks like: "--out --dump" sets out to "--dump" and
      // leaves dump false.
      value = args[++i];
    }
    // An empty field means "not given" in Options, so an explicit empty value is refused.
    if (value->empty()) {
      *error = name + " needs a value that is not empty";
      return std::nullopt;
    }
    // A repeated option overwrites the earlier value; the last one wins.
    options.*(option->field) = std::move(*value);
    if (option->field == &Options::bundle) options.bundleGiven = true;
  }
  return options;
}

// The exit statuses listed here mirror the ExitStatus values in pde-host.cpp; change both
// together.
std::string usage() {
  return "usage: pde-host [options]\n"
         "The stand-in print dialog: loads a print-dialog extension for one printer,\n"
         "drives it as a print dialog does and writes the print-settings ticket.\n"
         "\n"
         "  --ppd FILE           the printer's PPD file (default: the sample printer)\n"
         "  --device-uri URI     the printer's device URI (default: lpd://127.0.0.1/orvel)\n"
         "  --printer-name NAME  the printer's name (default: the PPD's nickname)\n"
         "  --paper KEYWORD      the document's paper, a PageSize keyword of the PPD\n"
         "                       (\"A4\", \"Letter\", \"B4\"; default: the PPD's default)\n"
         "  --document NAME      the document's name (the ticket's job name), as an\n"
         "                       application names the document it prints\n"
         "  --ticket FILE        start from this print-settings ticket (XML property list)\n"
         "  --bundle DIR         the extension's bundle (default: the one the build made)\n"
         "  --script FILE        play a user from this script (the robot's script format);\n"
         "                       its window \"Print\" steps act on the dialog's window,\n"
         "                       other blocks answer the dialogs the pane opens\n"
         "  --out FILE           write the ticket there (default: standard output)\n"
         "  --dump               print the window's controls to standard error\n"
         "  --snapshot FILE.png  save a picture of the dialog's window after the script\n"
         "  --snapshot-dir DIR   save pictures of every modal window the script opens\n"
         "                       (an existing folder): NN-NAME-shown.png when its loop\n"
         "                       starts, NN-NAME-closing.png when it ends\n"
         "  --help               this text\n"
         "\n"
         "Exit status: 0 done (also when the script cancels the dialog: then no ticket),\n"
         "1 bad command line, 2 PPD or starting ticket unreadable, 3 bundle not loadable,\n"
         "4 script error, 5 an entry point failed, 6 the ticket or a picture could not\n"
         "be written.\n";
}

}  // namespace host
