// pde-host (or a command that runs it) as a child process: in a folder that
// is also its HOME, XDG_CONFIG_HOME and PLATFORM_LOCAL_ROOT, with standard
// output and error kept in files there; killed when it has not ended within
// the time limit (60 s unless the caller gives another).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cf.h"

extern char** environ;

namespace hosttest {

struct Result {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;
  std::string err;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The ticket in the XML text, as its dictionary (the caller releases it).
inline CFDictionaryRef parseTicket(const std::string& xml) {
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), static_cast<CFIndex>(xml.size()));
  CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
  CFRelease(data);
  if (plist && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
    CFRelease(plist);
    return nullptr;
  }
  return static_cast<CFDictionaryRef>(plist);
}

// The value of the ticket's item key (borrowed from the ticket), or NULL;
// *client (when given) gets the item's client identifier.
inline CFTypeRef ticketValue(CFDictionaryRef ticket, const char* key, CFStringRef* client = nullptr) {
  auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
  if (!items) return nullptr;
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  auto entry = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, k));
  CFRelease(k);
  if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID()) return nullptr;
  if (client) *client = static_cast<CFStringRef>(CFDictionaryGetValue(entry, CFSTR("Client")));
  return CFDictionaryGetValue(entry, CFSTR("Value"));
}

// extraEnv holds NAME=VALUE entries that replace the variables of those
// names.
inline Result runHost(const char* binary, const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnv = {},
                      std::chrono::seconds limit = std::chrono::seconds(60)) {
  Result result;
  std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::vector<std::string> replaced = extraEnv;
  for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "PLATFORM_LOCAL_ROOT="}) replaced.push_back(name + dir.string());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(replaced.begin(), replaced.end(), [&](const std::string& r) { return r.rfind(name, 0) == 0; }))
      env.push_back(entry);
  }
  env.insert(env.end(), replaced.begin(), replaced.end());
  std::vector<char*> argv{const_cast<char*>(binary)}, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(o, 1);
    dup2(e, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  EXPECT_GT(pid, 0);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + limit;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << binary << " did not end within " << limit.count() << " s";
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = readFile(out);
  result.err = readFile(err);
  return result;
}

}  // namespace hosttest
