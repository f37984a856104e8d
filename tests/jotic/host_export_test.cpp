// The export end to end: pde-host on the sample printer, starting from a
// ticket with a job stock, covers, an insert, an exception, finishing and
// job notes, plays a script that saves the export under a chosen name; the
// file is the golden one, valid against our grammar.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/run_host.h"
#include "jotic/JoticTestSupport.h"
#include "shell/TempFolders.h"

namespace {

namespace fs = std::filesystem;

TEST(JoticHostExport, ScriptExportsTheGoldenFile) {
  shelltest::TempDir dir;
  fs::create_directories(dir / "exports");
  const std::string target = (dir / "exports" / "Quarterly report.jotic").string();
  hosttest::writeFile(dir / "export.script",
                      "window \"Print\"\n"
                      "  save-as \"" + target + "\"\n"
                      "  call \"RunModalJOTICExportDialog\"\n");
  const std::string fixtures = std::string(ORVEL_SHARED_FIXTURES) + "/jotic/";
  hosttest::Result r = hosttest::runHost(PDE_HOST_BINARY, dir.path(),
                                         {"--ticket", fixtures + "export-start-ticket.plist", "--script",
                                          (dir / "export.script").string(), "--out", (dir / "ticket.plist").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  std::string written = hosttest::readFile(target);
  EXPECT_EQ(written, hosttest::readFile(fixtures + "export-golden.jotic"));
  EXPECT_EQ(jotictest::validate(written), "");
}

// A call the bundle does not export, and an export that fails, fail the
// script.
TEST(JoticHostExport, FailedCallsFailTheScript) {
  shelltest::TempDir dir;
  hosttest::writeFile(dir / "unknown.script", "window \"Print\"\n  call \"NoSuchEntry\"\n");
  hosttest::Result r = hosttest::runHost(PDE_HOST_BINARY, dir.path(), {"--script", (dir / "unknown.script").string()});
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find("call \"NoSuchEntry\": nothing offers it"), std::string::npos) << r.err;
  // Without an answer the put-file dialog is cancelled: nothing written,
  // nothing failed.
  hosttest::writeFile(dir / "cancel.script",
                      "window \"Print\"\n  cancel-file-dialog\n  call \"RunModalJOTICExportDialog\"\n");
  r = hosttest::runHost(PDE_HOST_BINARY, dir.path(), {"--script", (dir / "cancel.script").string()});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
