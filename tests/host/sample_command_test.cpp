// The README's sample command as a new user runs it, `scripts/sample >
// ticket.xml`: it installs what is missing, builds pde-host and writes the
// ticket, and only the ticket reaches standard output. The package tools
// here stand in for Debian's: dpkg-query reports every package missing and
// apt-get prints progress as the real one does (on standard output), so the
// install step runs in full without installing anything.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"

namespace {

namespace fs = std::filesystem;

void writeTool(const fs::path& path, const std::string& body) {
  hosttest::writeFile(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Holds an exclusive lock on a file while it lives, so that two test runs
// (a plain and a sanitizer build at once) do not build build/sample together.
class FileLock {
 public:
  explicit FileLock(const fs::path& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// What to show of a failed run's standard error: the build's progress lines
// would bury the cause, so every line that names an error and the last
// lines, where the run stopped.
std::string failureReport(const std::string& err) {
  std::string errors, line;
  for (size_t start = 0; start < err.size();) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    line = err.substr(start, end - start);
    if (line.find("rror") != std::string::npos || line.find("No space") != std::string::npos ||
        line.find("Killed") != std::string::npos)
      errors += line + "\n";
    start = end + 1;
  }
  const size_t tailLength = 4000;
  std::string tail = err.size() > tailLength ? err.substr(err.size() - tailLength) : err;
  return "lines naming an error:\n" + errors + "\nthe end of standard error:\n" + tail;
}

class SampleCommand : public hosttest::TempDirTest {};

TEST_F(SampleCommand, WritesOnlyTheTicketToStandardOutputWhileInstallingAndBuilding) {
  const fs::path tools = path("tools");
  fs::create_directory(tools);
  writeTool(tools / "dpkg-query", "exit 1\n");
  writeTool(tools / "apt-get",
            "echo \"Reading package lists...\"\n"
            "for p in \"$@\"; do case \"$p\" in -*|update|install) ;; *)\n"
            "  echo \"Unpacking $p (1.0) ...\"; echo \"Setting up $p (1.0) ...\";; esac; done\n"
            "echo \"debconf: delaying package configuration\" >&2\n");
  writeTool(tools / "sudo", "exec \"$@\"\n");

  const fs::path source = ORVEL_SOURCE_DIR;
  fs::create_directories(source / "build");
  FileLock lock(source / "build" / ".sample.lock");
  ASSERT_TRUE(lock.held());

  const char* searchPath = std::getenv("PATH");
  const std::string command = (source / "scripts" / "sample").string();
  hosttest::Result r = hosttest::runHost(
      command.c_str(), dir_, {},
      {"PATH=" + tools.string() + ":" + (searchPath ? searchPath : "/usr/bin:/bin"), "CMAKE_BUILD_PARALLEL_LEVEL=4"},
      std::chrono::seconds(900));
  ASSERT_EQ(r.status, 0) << failureReport(r.err);

  // The install step ran in full, its progress on standard error.
  EXPECT_NE(r.err.find("install-deps: installing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Setting up libcups2-dev (1.0) ..."), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Setting up"), std::string::npos);
  // The pane's controls are listed on standard error too.
  EXPECT_NE(r.err.find("pane \""), std::string::npos) << r.err;

  // Standard output went to a file; the file is one property list, the
  // ticket, from its first byte.
  const std::string file = hosttest::readFile(path("stdout.txt"));
  ASSERT_EQ(file.rfind("<?xml", 0), 0u) << file.substr(0, 200);
  CFDictionaryRef ticket = hosttest::parseTicket(file);
  ASSERT_NE(ticket, nullptr) << file.substr(0, 2000);
  auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(CFGetTypeID(items), CFDictionaryGetTypeID());
  EXPECT_GT(CFDictionaryGetCount(items), 0);
  CFRelease(ticket);
}

}  // namespace
