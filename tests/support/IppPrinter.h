// A real IPP printer for the tests: ippeveprinter on the loopback interface,
// on a free port, with printer attributes of the test's own (a media
// collection database, say), polled until it answers an IPP request and
// stopped by its process id when the fixture goes.
//
// ippeveprinter needs DNS-SD to start, even with "-r off": a D-Bus system
// bus and avahi-daemon. DnsSd starts whichever of the two is not running,
// once per test process, and stops at exit only what it started. Tests that
// use it carry the ctest resource lock "dnssd" (orvel_add_test ... LOCKS
// dnssd), so no other test process stops a daemon under them.
//
// Also here: RunCommand, which runs a program (ipptool, say) and answers
// what it printed to standard output.
#pragma once

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ipptest {

namespace fs = std::filesystem;

inline std::string readWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starts argv[0] (looked up on PATH) with standard output and error going to
// log (appended); 0 when it cannot be started.
inline pid_t Spawn(const std::vector<std::string>& argv, const fs::path& log) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// True when the process has ended (it is reaped then).
inline bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

// Ends a process the tests started: SIGTERM, then SIGKILL after 5 s.
inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 250; ++i) {
    if (Exited(pid)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Runs the program and answers its exit status; its standard output goes
// to *out (may be NULL), its standard error to the test's.
inline int RunCommand(const std::vector<std::string>& argv, std::string* out) {
  int pipeFDs[2];
  if (pipe(pipeFDs) != 0) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFDs[0]);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFDs[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while (spawned == 0 && (n = read(pipeFDs[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(pipeFDs[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A port on the loopback interface that nothing listens on just now.
inline int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

// The D-Bus system bus and avahi-daemon, for the life of the test process.
class DnsSd {
 public:
  static DnsSd& instance() {
    static DnsSd theDaemons;
    return theDaemons;
  }
  // Empty when both run; else what went wrong.
  const std::string& error() const { return error_; }

  ~DnsSd() {
    Stop(avahi_);
    Stop(dbus_);
    std::error_code ec;
    if (!logs_.empty()) fs::remove_all(logs_, ec);
  }

 private:
  DnsSd() {
    logs_ = fs::temp_directory_path() / ("orvel-dnssd-" + std::to_string(getpid()));
    std::error_code ec;
    fs::create_directories(logs_, ec);
    if (!busAnswers()) {
      dbus_ = Spawn({"dbus-daemon", "--system", "--nofork", "--nopidfile"}, logs_ / "dbus.log");
      if (!waitFor([] { return busAnswers(); })) {
        error_ = "the D-Bus system bus did not start: " + readWholeFile(logs_ / "dbus.log");
        return;
      }
    }
    if (!avahiRuns()) {
      avahi_ = Spawn({"avahi-daemon", "--no-chroot"}, logs_ / "avahi.log");
      if (!waitFor([] { return avahiRuns(); })) error_ = "avahi-daemon did not start: " + readWholeFile(logs_ / "avahi.log");
    }
  }

  template <class Condition>
  static bool waitFor(Condition condition) {
    for (int i = 0; i < 500; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static bool busAnswers() {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", "/run/dbus/system_bus_socket");
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
  }

  static bool avahiRuns() { return RunCommand({"avahi-daemon", "--check"}, nullptr) == 0; }

  fs::path logs_;
  pid_t dbus_ = 0;
  pid_t avahi_ = 0;
  std::string error_;
};

// One ippeveprinter, with the printer attributes given (the text of its -a
// file), on a free loopback port.
class IppPrinter {
 public:
  explicit IppPrinter(const std::string& attributes, const std::string& name = "Orvel Test Printer") {
    std::string pattern = (fs::temp_directory_path() / "orvel-ipp-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      error_ = "no temporary folder";
      return;
    }
    dir_ = pattern;
    if (!DnsSd::instance().error().empty()) {
      error_ = DnsSd::instance().error();
      return;
    }
    {
      std::ofstream out(dir_ / "printer.conf");
      out << attributes;
    }
    fs::create_directories(dir_ / "spool");
    fs::create_directories(dir_ / "keys");
    // A port another process takes between our look and the printer's bind
    // makes the printer exit; a new port is tried then.
    for (int attempt = 0; attempt < 3 && pid_ == 0; ++attempt) {
      port_ = FreeLoopbackPort();
      pid_ = Spawn({"ippeveprinter", "-a", (dir_ / "printer.conf").string(), "-p", std::to_string(port_), "-n",
                    "localhost", "-r", "off", "-d", (dir_ / "spool").string(), "-K", (dir_ / "keys").string(), name},
                   dir_ / "printer.log");
      if (pid_ && !waitUntilAnswering()) {
        Stop(pid_);
        pid_ = 0;
      }
    }
    if (!pid_) error_ = "ippeveprinter did not answer: " + readWholeFile(dir_ / "printer.log");
  }
  ~IppPrinter() {
    Stop(pid_);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  IppPrinter(const IppPrinter&) = delete;
  IppPrinter& operator=(const IppPrinter&) = delete;

  // Empty while the printer runs; else why it does not.
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // The printer's URI, as a device URI names it.
  std::string uri() const { return "ipp://localhost:" + std::to_string(port_) + "/ipp/print"; }
  const fs::path& folder() const { return dir_; }

 private:
  // Polls with a Get-Printer-Attributes request until the printer answers
  // (at most 15 s) or exits.
  bool waitUntilAnswering() {
    for (int i = 0; i < 150; ++i) {
      if (Exited(pid_)) {
        pid_ = 0;
        return false;
      }
      if (answers()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  bool answers() const {
    http_t* http = httpConnect2("localhost", port_, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 1000, nullptr);
    if (!http) return false;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri().c_str());
    ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
    bool ok = response && ippGetStatusCode(response) == IPP_STATUS_OK;
    if (response) ippDelete(response);
    httpClose(http);
    return ok;
  }

  fs::path dir_;
  int port_ = 0;
  pid_t pid_ = 0;
  std::string error_;
};

}  // namespace ipptest
