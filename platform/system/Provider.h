// Internal to the platform library (and its tests): the provider of the
// system facts behind the dynamic store of system.h.
//
// Process-wide state: the current provider (system/DynamicStore.cpp). By
// default it is the real one (system/RealFacts.cpp); a test installs its own
// with setFactsProvider and restores the real one with
// setFactsProvider(nullptr).
#pragma once

#include <sys/types.h>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform_system {

struct ConsoleUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

class FactsProvider {
 public:
  virtual ~FactsProvider() = default;
  // The user of the process; nullopt when it cannot be found.
  virtual std::optional<ConsoleUser> consoleUser() = 0;
  // The computer's name (UTF-8); nullopt when there is none.
  virtual std::optional<std::string> computerName() = 0;
  // The interface of the default route; nullopt without one.
  virtual std::optional<std::string> primaryInterface() = 0;
  // The interface's IPv4 addresses in dotted form (possibly none); nullopt
  // when the interface does not exist.
  virtual std::optional<std::vector<std::string>> ipv4Addresses(const std::string& interfaceName) = 0;
};

// The interface of the default route in a routing table of the
// /proc/net/route layout (a heading, then one route per line): the up route
// to 0.0.0.0/0 with the lowest metric; lines that do not parse are skipped.
std::optional<std::string> defaultRouteInterface(std::istream& routes);

// The real Linux facts.
std::shared_ptr<FactsProvider> makeRealFactsProvider();
// Installs a provider (nullptr restores the real one).
void setFactsProvider(std::shared_ptr<FactsProvider> provider);
std::shared_ptr<FactsProvider> factsProvider();

}  // namespace platform_system
