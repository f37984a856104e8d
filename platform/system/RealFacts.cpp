// The real Linux system facts: the user of the process (getpwuid_r of the
// effective user), the host name, the interface of the default route in
// /proc/net/route (the up route to 0.0.0.0/0 with the lowest metric) and
// the interface's IPv4 addresses (getifaddrs).
#include "platform/system/Provider.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <limits.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace platform_system {
namespace {

constexpr unsigned kRouteUp = 0x1;  // RTF_UP

class RealFacts final : public FactsProvider {
 public:
  std::optional<ConsoleUser> consoleUser() override {
    uid_t uid = ::geteuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
      return std::nullopt;
    return ConsoleUser{found->pw_name, found->pw_uid, found->pw_gid};
  }

  std::optional<std::string> computerName() override {
    char name[HOST_NAME_MAX + 2] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return std::nullopt;
    return std::string(name);
  }

  std::optional<std::string> primaryInterface() override {
    std::ifstream routes("/proc/net/route");
    if (!routes) return std::nullopt;
    return defaultRouteInterface(routes);
  }

  std::optional<std::vector<std::string>> ipv4Addresses(const std::string& interfaceName) override {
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
