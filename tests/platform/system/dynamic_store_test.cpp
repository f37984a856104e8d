// The dynamic store through a replaced provider of system facts, the keys
// it builds, and the real provider answering on this machine and following
// the changes of a network of its own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/cf.h"
#include "platform/system.h"
#include "platform/system/Provider.h"
#include "support/cf_test_support.h"

namespace {

using platform_system::ConsoleUser;
using platform_system::FactsProvider;
using testsupport::utf8;

// Answers from plain public members, so a test changes the system's facts by assigning to them.
// What has not been set is reported as absent.
class FakeFacts final : public FactsProvider {
 public:
  std::optional<ConsoleUser> user;
  std::optional<std::string> computer;
  std::optional<std::string> primary;
  std::map<std::string, std::vector<std::string>> interfaces;

  std::optional<ConsoleUser> consoleUser() override { return user; }
  std::optional<std::string> computerName() override { return computer; }
  std::optional<std::string> primaryInterface() override { return primary; }
  // Tells two cases apart: an interface that is not in the map gives no value, while one without
  // addresses gives an empty list.
  std::optional<std::vector<std::string>> ipv4Addresses(const std::string& name) override {
    auto it = interfaces.find(name);
    if (it == interfaces.end()) return std::nullopt;
    return it->second;
  }
};

class DynamicStore : public testing::Test {
 protected:
  void SetUp() override {
    // The fixture keeps a shared pointer to the same object it installs, so what a test changes
    // later is seen by the store created here.
    facts = std::make_shared<FakeFacts>();
    platform_system::setFactsProvider(facts);
    store = SCDynamicStoreCreate(nullptr, CFSTR("VPDE"), nullptr, nullptr);
    ASSERT_NE(nullptr, store);
  }
  void TearDown() override {
    CFRelease(store);
    // Null puts the real provider back, so the made-up facts do not reach tests that run
    // afterwards.
    platform_system::setFactsProvider(nullptr);
  }

  // The first address of the primary interface, found the way the product
  // finds it; "" when any step has nothing.
  std::string primaryAddress() {
    // Key and Copy functions return references the caller owns; adopt takes them over and releases
    // them on every early return below.
    cf::Ref<> globalKey = cf::Ref<>::adopt(
        SCDynamicStoreKeyCreateNetworkGlobalEntity(nullptr, kSCDynamicStoreDomainState, kSCEntNetIPv4));
    cf::Ref<> global = cf::Ref<>::adopt(SCDynamicStoreCopyValue(store, static_cast<CFStringRef>(globalKey.get())));
    if (!global) return "";
    // A value read from a dictionary is only borrowed. It is not adopted, and it is valid only as
    // long as the dictionary held by `global` is.
    auto name = static_cast<CFStringRef>(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(global.get()), kSCDynamicStorePropNetPrimaryInterface));
    if (!name) return "";
    // The second lookup depends on the first: the interface name found there becomes part of this
    // key.
    cf::Ref<> key = cf::Ref<>::adopt(
        SCDynamicStoreKeyCreateNetworkInterfaceEntity(nullptr, kSCDynamicStoreDomainState, name, kSCEntNetIPv4));
    cf::Ref<> entity = cf::Ref<>::adopt(SCDynamicStoreCopyValue(store, static_cast<CFStringRef>(key.get())));
    if (!entity) return "";
    auto addresses =
        static_cast<CFArrayRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(entity.get()), kSCPropNetIPv4Addresses));
    // An interface without addresses still has a dictionary with an empty array, so the count must
    // be checked before the first entry is read.
    if (!addresses || CFArrayGetCount(addresses) == 0) return "";
    return utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(addresses, 0)));
  }

  std::shared_ptr<FakeFacts> facts;
  SCDynamicStoreRef store = nullptr;
};

TEST_F(DynamicStore, KeysHaveTheStoreLayout) {
  // The expected texts are spelled out in full because the provider's facts are looked up by
  // exactly these keys.
  cf::Ref<> global = cf::Ref<>::adopt(
      SCDynamicStoreKeyCreateNetworkGlobalEntity(nullptr, kSCDynamicStoreDomainState, kSCEntNetIPv4));
  EXPECT_EQ("State:/Network/Global/IPv4", utf8(static_cast<CFStringRef>(global.get())));
  cf::Ref<> iface = cf::Ref<>::adopt(SCDynamicStoreKeyCreateNetworkInterfaceEntity(
      nullptr, kSCDynamicStoreDomainState, CFSTR("eth0"), kSCEntNetIPv4));
  EXPECT_EQ("State:/Network/Interface/eth0/IPv4", utf8(static_cast<CFStringRef>(iface.get())));
}

TEST_F(DynamicStore, ConsoleUserAndComputerNameComeFromTheProvider) {
  facts->user = ConsoleUser{"jdoe", 501, 20};
  // A name with a letter outside ASCII shows that the UTF-8 bytes become characters and come back
  // unchanged.
  facts->computer = std::string("R\xC3\xA9seau-Mac");
  uid_t uid = 0;
  gid_t gid = 0;
  cf::Ref<> user = cf::Ref<>::adopt(SCDynamicStoreCopyConsoleUser(store, &uid, &gid));
  EXPECT_EQ("jdoe", utf8(static_cast<CFStringRef>(user.get())));
  EXPECT_EQ(501u, uid);
  EXPECT_EQ(20u, gid);
  CFStringEncoding encoding = 0;
  // The computer's name can be asked for without a store; the last line of this test asks with one
  // and without the encoding.
  cf::Ref<> name = cf::Ref<>::adopt(SCDynamicStoreCopyComputerName(nullptr, &encoding));
  EXPECT_EQ("R\xC3\xA9seau-Mac", utf8(static_cast<CFStringRef>(name.get())));
  EXPECT_EQ(kCFStringEncodingUTF8, encoding);

  facts->user.reset();
  facts->computer.reset();
  // A marker value: when nobody is logged in, the call must return null and leave the caller's
  // variable as it was.
  uid = 7;
  EXPECT_EQ(nullptr, SCDynamicStoreCopyConsoleUser(store, &uid, nullptr));
  EXPECT_EQ(7u, uid);
  EXPECT_EQ(nullptr, SCDynamicStoreCopyComputerName(store, nullptr));
}

TEST_F(DynamicStore, PrimaryAddressOnlyWhenEveryStepHasIt) {
  // Each stage adds one fact, so each empty result has a different cause, named in its message.
  EXPECT_EQ("", primaryAddress()) << "no default route";
  facts->primary = "eth0";
  EXPECT_EQ("", primaryAddress()) << "the interface does not exist";
  facts->interfaces["eth0"] = {};
  EXPECT_EQ("", primaryAddress()) << "no address";
  cf::Ref<> key = cf::Ref<>::adopt(SCDynamicStoreKeyCreateNetworkInterfaceEntity(
      nullptr, kSCDynamicStoreDomainState, CFSTR("eth0"), kSCEntNetIPv4));
  // primaryAddress gives the same empty text for a missing entry and for an empty list. This
  // direct lookup shows that an existing interface without addresses has an entry whose array is
  // empty.
  cf::Ref<> empty = cf::Ref<>::adopt(SCDynamicStoreCopyValue(store, static_cast<CFStringRef>(key.get())));
  ASSERT_TRUE(empty);
  EXPECT_EQ(0, CFArrayGetCount(static_cast<CFArrayRef>(
                   CFDictionaryGetValue(static_cast<CFDictionaryRef>(empty.get()), kSCPropNetIPv4Addresses))));
  facts->interfaces["eth0"] = {"192.168.1.20", "10.0.0.5"};
  // With two addresses the first one in the provider's order is taken.
  EXPECT_EQ("192.168.1.20", primaryAddress());
}

TEST_F(DynamicStore, OtherKeysAndBadArgumentsAnswerNothing) {
  // The facts are filled in first, so a null result below comes from the key or argument and not
  // from missing data.
  facts->primary = "eth0";
  facts->interfaces["eth0"] = {"1.2.3.4"};
  // These keys come close to valid ones: another protocol, an interface name that is missing or
  // contains a slash, and another domain.
  for (CFStringRef key : {CFSTR("State:/Network/Global/IPv6"), CFSTR("State:/Network/Interface//IPv4"),
                          CFSTR("State:/Network/Interface/a/b/IPv4"), CFSTR("Setup:/Network/Global/IPv4"),
                          CFSTR("")}) {
    EXPECT_EQ(nullptr, SCDynamicStoreCopyValue(store, key)) << utf8(key);
  }
  EXPECT_EQ(nullptr, SCDynamicStoreCopyValue(store, nullptr));
  EXPECT_EQ(nullptr, SCDynamicStoreCreate(nullptr, nullptr, nullptr, nullptr));
  // Even a context with all fields zero is refused; the fixture creates its store with null in
  // this place.
  SCDynamicStoreContext context{};
  EXPECT_EQ(nullptr, SCDynamicStoreCreate(nullptr, CFSTR("x"), nullptr, &context));
}

struct RouteCase {
  const char* name;
  // A string object and not a literal, because the rows are built by appending to the shared
  // heading.
  std::string table;
  // No value means that the table has no usable default route.
  std::optional<std::string> expected;
};

class DefaultRoute : public testing::TestWithParam<RouteCase> {};

// The function reads from any input stream, so tables can be given as text without touching the
// machine's own routes.
TEST_P(DefaultRoute, IsTheUpRouteToEverywhereWithTheLowestMetric) {
  std::istringstream routes(GetParam().table);
  EXPECT_EQ(GetParam().expected, platform_system::defaultRouteInterface(routes));
}

// The first line of a Linux routing table, whose columns are separated by tabs. The rows below
// follow this order.
const std::string kHeading = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";

// A default route has destination and mask 0, and bit 1 of the hexadecimal flags says it is up:
// 0003 qualifies, 0002 does not. With metrics 600 and 100 the second row wins, so order does not
// decide. Each garbage row is spoiled in its own way: a destination that is no number, missing
// columns, a metric too large to hold, and a stray letter after the destination. Accepting any of
// them would give an interface name where none is expected.
INSTANTIATE_TEST_SUITE_P(
    Tables, DefaultRoute,
    testing::Values(
        RouteCase{"default", kHeading + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "eth0"},
        RouteCase{"lowest_metric",
                  kHeading + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                             "eth1\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
                  "eth1"},
        RouteCase{"only_subnets", kHeading + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
                  std::nullopt},
        RouteCase{"default_down", kHeading + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
                  std::nullopt},
        RouteCase{"empty", "", std::nullopt},
        RouteCase{"garbage",
                  kHeading + "eth0\tzz\t010200C0\t0003\t0\t0\t0\t00000000\n"
                             "eth0 00000000\n"
                             "eth2\t00000000\t0\t0003\t0\t0\t99999999999999999999999\t00000000\n"
                             "eth3\t00000000x\t0\t0003\t0\t0\t1\t00000000\n"
                             "\n",
                  std::nullopt}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// The real provider on this machine: whatever it has, it answers without
// failing, and what it answers is well formed.
TEST(RealDynamicStore, AnswersWithoutFailing) {
  // Makes sure the real provider answers, whatever was installed before.
  platform_system::setFactsProvider(nullptr);
  SCDynamicStoreRef store = SCDynamicStoreCreate(nullptr, CFSTR("VPDE"), nullptr, nullptr);
  ASSERT_NE(nullptr, store);
  uid_t uid = 12345;
  cf::Ref<> user = cf::Ref<>::adopt(SCDynamicStoreCopyConsoleUser(store, &uid, nullptr));
  // A machine may have no console user, name or default route, so absence is accepted and only a
  // given answer is checked. A user that is found must be the one running the test.
  if (user) {
    EXPECT_GT(CFStringGetLength(static_cast<CFStringRef>(user.get())), 0);
    EXPECT_EQ(::geteuid(), uid);
  }
  cf::Ref<> name = cf::Ref<>::adopt(SCDynamicStoreCopyComputerName(store, nullptr));
  if (name) {
    EXPECT_GT(CFStringGetLength(static_cast<CFStringRef>(name.get())), 0);
  }
  cf::Ref<> global = cf::Ref<>::adopt(SCDynamicStoreCopyValue(store, CFSTR("State:/Network/Global/IPv4")));
  if (global) {
    CFTypeRef primary =
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(global.get()), kSCDynamicStorePropNetPrimaryInterface);
    // Once the global entry exists it must name an interface, so this is no longer optional. The
    // type check on the next line needs a value that is not null.
    ASSERT_NE(nullptr, primary);
    EXPECT_EQ(CFStringGetTypeID(), CFGetTypeID(primary));
  }
  auto real = platform_system::makeRealFactsProvider();
  // An unknown interface gives no value, not an empty list, the same difference the fake provider
  // keeps.
  EXPECT_EQ(std::nullopt, real->ipv4Addresses("no-such-interface-x"));
  CFRelease(store);
}

// Sets an interface's flags or IPv4 address through a datagram socket;
// false when the kernel refuses.
bool configure(const char* interfaceName, bool up, const char* address) {
  // Nothing is sent through this socket; it only gives the ioctl calls something to work on.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  struct ifreq request = {};
  // The structure starts out zeroed and at most IFNAMSIZ - 1 characters are copied, so the name
  // always ends with a zero byte.
  std::strncpy(request.ifr_name, interfaceName, IFNAMSIZ - 1);
  bool ok;
  if (address) {
    // The address and the flags share the same storage in the request, which is why one call
    // handles one or the other.
    auto* in = reinterpret_cast<struct sockaddr_in*>(&request.ifr_addr);
    in->sin_family = AF_INET;
    ok = ::inet_pton(AF_INET, address, &in->sin_addr) == 1 && ::ioctl(fd, SIOCSIFADDR, &request) == 0;
  } else {
    // The current flags are read first so that only the up bit changes; writing the bit alone
    // would clear the others.
    ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
      request.ifr_flags = static_cast<short>(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
      ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
  }
  ::close(fd);
  return ok;
}

// The real provider keeps the addresses it read, so each answer right
// after a change of the network must already show it. In a network of a
// thread's own (a new network namespace: only its loopback interface, down
// and without address), so the machine's network is never touched; skipped
// where the process may not make one.
TEST(RealDynamicStore, KeptAddressesFollowEveryChangeAtOnce) {
  using Addresses = std::optional<std::vector<std::string>>;
  // Both variables are written by the thread and read only after join, so they need no lock.
  std::string refused;
  std::vector<std::pair<std::string, Addresses>> answers;  // step, answer
  std::thread own([&] {
    // On Linux this moves only the calling thread into the new network namespace. That is why the
    // work is done in a thread of its own, while the rest of the process keeps its network.
    if (::unshare(CLONE_NEWNET) != 0) {
      // errno belongs to the thread, so its text has to be taken here and not after the join.
      refused = std::strerror(errno);
      return;
    }
    // Created after the move, so that any socket it opens belongs to the new network.
    auto real = platform_system::makeRealFactsProvider();
    // Only records the answer; the comparison waits until the thread has ended. Each state is
    // asked twice, so an answer taken from kept addresses is compared as well as a fresh one.
    auto ask = [&](const std::string& step) { answers.emplace_back(step, real->ipv4Addresses("lo")); };
    ask("down");
    ask("down, asked again");
    // A refused change ends the thread early. The list of answers then stays short, which the size
    // check below reports.
    if (!configure("lo", true, nullptr)) return;
    ask("up");
    ask("up, asked again");
    if (!configure("lo", true, "10.11.12.13")) return;
    ask("new address");
    ask("new address, asked again");
  });
  own.join();
  // The skip has to happen here, in the test's own function; inside the thread it would only leave
  // the lambda.
  if (!refused.empty()) GTEST_SKIP() << "no network namespace of its own: " << refused;
  // An interface that is down still exists, so an empty list is expected and not a missing value.
  const Addresses none = std::vector<std::string>{};
  const Addresses loopback = std::vector<std::string>{"127.0.0.1"};
  const Addresses changed = std::vector<std::string>{"10.11.12.13"};
  const std::vector<std::pair<std::string, Addresses>> expected = {
      {"down", none},        {"down, asked again", none},       {"up", loopback},
      {"up, asked again", loopback}, {"new address", changed}, {"new address, asked again", changed}};
  // Must hold before the loop, which reads `answers` up to the length of `expected`.
  ASSERT_EQ(answers.size(), expected.size()) << "the interface could not be configured";
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(answers[i].first, expected[i].first);
    EXPECT_EQ(answers[i].second, expected[i].second) << answers[i].first;
  }
}

}  // namespace
