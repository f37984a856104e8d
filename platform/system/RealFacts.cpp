// The real Linux system facts: the user of the process (getpwuid_r of the
// effective user), the host name, the interface of the default route in
// /proc/net/route (the up route to 0.0.0.0/0 with the lowest metric) and
// the interface's IPv4 addresses (getifaddrs).
//
// What is kept between calls, and why no caller can tell:
// - The user's name and IDs, per effective user ID: a user's name cannot
//   be changed while a process of that user runs (usermod refuses), so the
//   answer for this process's user stays the same.
// - The primary interface and the addresses of each interface asked for,
//   while the kernel reports no change: a netlink socket listens to every
//   change of links, IPv4 addresses and IPv4 routes, and the kernel queues
//   the notice before the call that made the change returns. Each question
//   first takes every notice waiting; any notice (or lost notices) drops
//   what was kept, so an answer is never older than the last change. Without
//   the socket (or in a child after fork, which opens its own) nothing is
//   kept.
// - The host name is asked afresh every time (it can change, and asking
//   costs one system call).
#include "platform/system/Provider.h"

#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <limits.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace platform_system {
namespace {

constexpr unsigned kRouteUp = 0x1;  // RTF_UP
// Interfaces whose addresses are kept at the most.
constexpr size_t kMaxKeptInterfaces = 16;

// Notices of the kernel's changes to links, IPv4 addresses and IPv4 routes.
class NetworkChanges {
 public:
  NetworkChanges() = default;
  NetworkChanges(const NetworkChanges&) = delete;
  NetworkChanges& operator=(const NetworkChanges&) = delete;
  ~NetworkChanges() {
    if (fd_ >= 0) ::close(fd_);
  }

  // True when the network may have changed since the last call: a notice
  // came, notices were lost, or there is no socket that would tell (the
  // first call opens it).
  bool changedSinceLastCall() {
    const pid_t self = ::getpid();
    if (fd_ >= 0 && owner_ != self) {
      // Inherited through fork: the socket is the parent's, and taking its
      // notices would hide them from the parent.
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) {
      open(self);
      return true;
    }
    bool changed = false;
    char buffer[8192];
    for (;;) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        changed = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      changed = true;
      if (n < 0 && errno == ENOBUFS) continue;  // notices were lost; take what is left
      ::close(fd_);  // the socket is of no more use; the next call opens a new one
      fd_ = -1;
      break;
    }
    return changed;
  }

 private:
  void open(pid_t self) {
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return;
    struct sockaddr_nl address = {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return;
    }
    fd_ = fd;
    owner_ = self;
  }

  int fd_ = -1;
  pid_t owner_ = 0;
};

class RealFacts final : public FactsProvider {
 public:
  std::optional<ConsoleUser> consoleUser() override {
    const uid_t uid = ::geteuid();
    std::lock_guard<std::mutex> lock(mutex_);
    if (user_ && user_->uid == uid) return user_;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
      return std::nullopt;
    user_ = ConsoleUser{found->pw_name, found->pw_uid, found->pw_gid};
    return user_;
  }

  std::optional<std::string> computerName() override {
    char name[HOST_NAME_MAX + 2] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return std::nullopt;
    return std::string(name);
  }

  std::optional<std::string> primaryInterface() override {
    std::lock_guard<std::mutex> lock(mutex_);
    dropNetworkFactsIfChanged();
    if (!primary_) primary_ = readPrimaryInterface();
    return *primary_;
  }

  std::optional<std::vector<std::string>> ipv4Addresses(const std::string& interfaceName) override {
    std::lock_guard<std::mutex> lock(mutex_);
    dropNetworkFactsIfChanged();
    auto kept = addresses_.find(interfaceName);
    if (kept == addresses_.end()) {
      if (addresses_.size() >= kMaxKeptInterfaces) addresses_.clear();
      kept = addresses_.emplace(interfaceName, readIPv4Addresses(interfaceName)).first;
    }
    return kept->second;
  }

 private:
  void dropNetworkFactsIfChanged() {
    if (!changes_.changedSinceLastCall()) return;
    primary_.reset();
    addresses_.clear();
  }

  static std::optional<std::string> readPrimaryInterface() {
    std::ifstream routes("/proc/net/route");
    if (!routes) return std::nullopt;
    return defaultRouteInterface(routes);
  }

  static std::optional<std::vector<std::string>> readIPv4Addresses(const std::string& interfaceName) {
    struct ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    bool exists = false;
    std::vector<std::string> addresses;
    for (struct ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_name || interfaceName != a->ifa_name) continue;
      exists = true;
      if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const struct sockaddr_in*>(a->ifa_addr);
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) addresses.emplace_back(text);
    }
    ::freeifaddrs(list);
    if (!exists) return std::nullopt;
    return addresses;
  }

  std::mutex mutex_;
  std::optional<ConsoleUser> user_;
  NetworkChanges changes_;
  // Kept while no change is reported: the primary interface (outer empty:
  // not read) and the addresses by interface.
  std::optional<std::optional<std::string>> primary_;
  std::map<std::string, std::optional<std::vector<std::string>>> addresses_;
};

}  // namespace

std::optional<std::string> defaultRouteInterface(std::istream& routes) {
  std::string line;
  std::getline(routes, line);  // the heading
  std::optional<std::string> best;
  long bestMetric = LONG_MAX;
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
    unsigned long flagBits = 0, destBits = 1, maskBits = 1;
    long metricValue = 0;
    try {
      size_t used = 0;
      flagBits = std::stoul(flags, &used, 16);
      if (used != flags.size()) continue;
      destBits = std::stoul(destination, &used, 16);
      if (used != destination.size()) continue;
      maskBits = std::stoul(mask, &used, 16);
      if (used != mask.size()) continue;
      metricValue = std::stol(metric, &used);
      if (used != metric.size()) continue;
    } catch (const std::exception&) {
      continue;
    }
    if (destBits != 0 || maskBits != 0 || !(flagBits & kRouteUp)) continue;
    if (metricValue < bestMetric) {
      bestMetric = metricValue;
      best = iface;
    }
  }
  return best;
}

std::shared_ptr<FactsProvider> makeRealFactsProvider() { return std::make_shared<RealFacts>(); }

}  // namespace platform_system
