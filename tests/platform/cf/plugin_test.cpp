// Plug-ins: factories and types registered from the fixture bundle's
// information dictionary, instances made through its factory, registration
// by hand and the instance bookkeeping that keeps a plug-in alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/platform/cf/fixture_bundle/bundle_test_support.h"

namespace {

using namespace bundletest;

using UUIDRef = cf::Ref<const __CFUUID>;
using PlugInRef = cf::Ref<struct __CFBundle>;

// The four UUIDs are spelled in upper case because uuidStrings compares them as text with what
// CFUUIDCreateString returns, which is upper case. The fixture registers kFactory and
// kUnexportedFactory for kType; kOtherType has no factory until a test registers one.
const char* const kType = "6C1A0E52-3F7B-4D2A-9E61-0B5C7D8E9F01";
const char* const kFactory = "A3B4C5D6-E7F8-4901-8A2B-3C4D5E6F7081";
const char* const kUnexportedFactory = "0F1E2D3C-4B5A-4697-8877-665544332211";
const char* const kOtherType = "11111111-2222-3333-4444-555555555555";

// The temporary string lives until the whole expression ends, so it outlasts the parse; own then
// takes over the reference from the Create call.
UUIDRef uuid(const char* text) { return own(CFUUIDCreateFromString(nullptr, str(text).get())); }

// Turns an array of UUIDs into a set of strings, so tests need not depend on the order of the
// registry's answer. A null array gives an empty set, and repeated UUIDs collapse into one entry.
std::set<std::string> uuidStrings(CFArrayRef array) {
  std::set<std::string> result;
  for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i) {
    // CFUUIDCreateString hands back a new reference on each pass, which own releases at the end of
    // the iteration.
    auto s = own(CFUUIDCreateString(nullptr, static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(array, i))));
    result.insert(text(s.get()));
  }
  return result;
}

std::set<std::string> factoriesFor(const char* type) {
  // The owned array is a temporary that is released only after uuidStrings has copied its contents
  // out.
  return uuidStrings(own(CFPlugInFindFactoriesForPlugInType(uuid(type).get())).get());
}

// An instance is a pointer to a pointer to a function table, hence calls of the form
// (*instance)->Release(instance). The caller holds one reference and must release it, or the
// plug-in stays retained into later tests.
IUnknownVTbl** createFixtureInstance() {
  return static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, uuid(kFactory).get(), uuid(kType).get()));
}

class PlugInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only one stderr capture can be active at a time, so this one ends before the test body
    // starts its own. The text is kept because registration diagnostics appear during creation.
    testing::internal::CaptureStderr();
    plugIn_ = own(CFPlugInCreate(nullptr, fileURL(fixturePath()).get()));
    createErrors_ = testing::internal::GetCapturedStderr();
    // A fatal failure here keeps the test body from running with a null plug-in.
    ASSERT_TRUE(plugIn_);
  }
  CFPlugInRef plugIn() const { return plugIn_.get(); }

  // The fixture's own reference. Tests assign an empty PlugInRef to give it up early and see what
  // else keeps the plug-in alive.
  PlugInRef plugIn_;
  std::string createErrors_;
};

TEST_F(PlugInTest, RegistersFactoriesAndTypesFromTheInformationDictionary) {
  // A plug-in is the same object as its bundle, so both the type ID and the pointer must match.
  EXPECT_EQ(CFPlugInGetTypeID(), CFBundleGetTypeID());
  EXPECT_EQ(CFPlugInGetBundle(plugIn()), plugIn());
  // The type lists its factory in lower case: UUIDs compare by value.
  const std::set<std::string> both{kFactory, kUnexportedFactory};
  EXPECT_EQ(factoriesFor(kType), both);
  EXPECT_EQ(uuidStrings(own(CFPlugInFindFactoriesForPlugInTypeInPlugIn(uuid(kType).get(), plugIn())).get()), both);
  EXPECT_TRUE(factoriesFor(kOtherType).empty());
  // The key that is not a UUID is skipped, with a line saying so.
  EXPECT_NE(createErrors_.find("not-a-uuid"), std::string::npos) << createErrors_;
}

TEST_F(PlugInTest, CreatingAgainRegistersNothingTwice) {
  testing::internal::CaptureStderr();
  PlugInRef again = own(CFPlugInCreate(nullptr, fileURL(fixturePath()).get()));
  std::string err = testing::internal::GetCapturedStderr();
  // Creating from the same URL yields the existing object. Silence on stderr matters too, since
  // registering a factory a second time prints "already registered".
  EXPECT_EQ(again.get(), plugIn());
  EXPECT_EQ(err, "");
  EXPECT_EQ(factoriesFor(kType).size(), 2u);
}

TEST_F(PlugInTest, FactoriesLeaveWithThePlugIn) {
  // Checked first so that the empty result below proves removal and not a registration that never
  // happened.
  ASSERT_EQ(factoriesFor(kType).size(), 2u);
  plugIn_ = PlugInRef();
  EXPECT_TRUE(factoriesFor(kType).empty());
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.orvel.test.fixture")), nullptr);
}

TEST_F(PlugInTest, FactoriesInAnotherPlugInAreNotListed) {
  // A null plug-in matches nothing rather than acting as a wildcard. These lookups must answer
  // with an empty array, because the count is read without a null check.
  EXPECT_EQ(CFArrayGetCount(own(CFPlugInFindFactoriesForPlugInTypeInPlugIn(uuid(kType).get(), nullptr)).get()), 0);
  EXPECT_EQ(CFArrayGetCount(own(CFPlugInFindFactoriesForPlugInTypeInPlugIn(uuid(kType).get(), CFBundleGetMainBundle())).get()), 0);
  EXPECT_EQ(CFArrayGetCount(own(CFPlugInFindFactoriesForPlugInType(nullptr)).get()), 0);
}

TEST_F(PlugInTest, InstanceThroughTheFactoryAnswersIUnknown) {
  IUnknownVTbl** instance = createFixtureInstance();
  ASSERT_NE(instance, nullptr);
  void* same = nullptr;
  EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kIUnknownUUID), &same), S_OK);
  EXPECT_EQ(same, instance);
  // Starts out non-null so that the later check proves a refused QueryInterface clears the output
  // pointer.
  void* other = &same;
  EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(uuid(kOtherType).get()), &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // Creation gave one reference and the successful QueryInterface a second, while the refused one
  // added none. AddRef therefore reports 3, and three releases bring the count to 0.
  EXPECT_EQ((*instance)->AddRef(instance), 3u);
  EXPECT_EQ((*instance)->Release(instance), 2u);
  EXPECT_EQ((*instance)->Release(instance), 1u);
  EXPECT_EQ((*instance)->Release(instance), 0u);
}

TEST_F(PlugInTest, InstancesKeepThePlugInAndItsCode) {
  // Retain counts are compared with a baseline, since the absolute number depends on whoever else
  // holds the bundle.
  const CFIndex before = CFGetRetainCount(plugIn());
  IUnknownVTbl** instance = createFixtureInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(CFGetRetainCount(plugIn()), before + 1);

  testing::internal::CaptureStderr();
  // With an instance alive the unload must be refused and reported, because the instance's
  // function table points into the loaded code.
  CFBundleUnloadExecutable(plugIn());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(CFBundleIsExecutableLoaded(plugIn()));
  EXPECT_NE(err.find("not unloaded"), std::string::npos) << err;

  // Kept for comparison only and not retained; from the next statement on, the live instance alone
  // keeps the plug-in valid.
  CFBundleRef raw = plugIn();
  plugIn_ = PlugInRef();
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.orvel.test.fixture")), raw);
  EXPECT_EQ((*instance)->Release(instance), 0u);  // the plug-in goes with it
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.orvel.test.fixture")), nullptr);
}

TEST_F(PlugInTest, InstanceCreateRefusals) {
  struct Case {
    const char* name;
    const char* factory;
    const char* type;
    const char* diagnostic;
  };
  // Each row fails at a different step: finding the factory, matching its type, then finding its
  // function. The last factory is registered normally, so its missing function shows up only when
  // an instance is requested.
  const Case cases[] = {
      {"unknown factory", "99999999-8888-7777-6666-555555555555", kType, "no factory"},
      {"type not registered", kFactory, kOtherType, "does not make type"},
      {"function not exported", kUnexportedFactory, kType, "no function FactoryThatIsNotExported"},
  };
  const CFIndex before = CFGetRetainCount(plugIn());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CFPlugInInstanceCreate(nullptr, uuid(c.factory).get(), uuid(c.type).get()), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.diagnostic), std::string::npos) << err;
  }
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, nullptr, uuid(kType).get()), nullptr);
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, uuid(kFactory).get(), nullptr), nullptr);
  // Failed creations must leave no instance counted against the plug-in, or it could never go
  // away.
  EXPECT_EQ(CFGetRetainCount(plugIn()), before);
}

TEST_F(PlugInTest, FactoryMayDeclineATypeItIsRegisteredFor) {
  // Adds a second type to the fixture's factory so that the request passes the registry check and
  // reaches the factory function, which then declines. Unregistered again below.
  ASSERT_TRUE(CFPlugInRegisterPlugInType(uuid(kFactory).get(), uuid(kOtherType).get()));
  EXPECT_EQ(factoriesFor(kOtherType), std::set<std::string>{kFactory});
  const CFIndex before = CFGetRetainCount(plugIn());
  // The fixture's factory makes only its own type and answers NULL.
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, uuid(kFactory).get(), uuid(kOtherType).get()), nullptr);
  EXPECT_EQ(CFGetRetainCount(plugIn()), before);
  EXPECT_TRUE(CFPlugInUnregisterPlugInType(uuid(kFactory).get(), uuid(kOtherType).get()));
  EXPECT_TRUE(factoriesFor(kOtherType).empty());
}

TEST_F(PlugInTest, FactoryRegisteredByNameInThePlugIn) {
  const char* byName = "22222222-3333-4444-5555-666666666666";
  ASSERT_TRUE(CFPlugInRegisterFactoryFunctionByName(uuid(byName).get(), plugIn(), CFSTR("FixtureFactory")));
  ASSERT_TRUE(CFPlugInRegisterPlugInType(uuid(byName).get(), uuid(kType).get()));
  // Looks for one member instead of comparing the whole set, because the fixture's own two
  // factories are listed for kType as well.
  EXPECT_EQ(factoriesFor(kType).count(byName), 1u);
  auto instance = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, uuid(byName).get(), uuid(kType).get()));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ((*instance)->Release(instance), 0u);
  // The UUID is already taken, so this is refused. The next call uses a fresh UUID, leaving the
  // null plug-in as the reason for its refusal.
  EXPECT_FALSE(CFPlugInRegisterFactoryFunctionByName(uuid(byName).get(), plugIn(), CFSTR("FixtureFactory")));
  EXPECT_FALSE(CFPlugInRegisterFactoryFunctionByName(uuid("33333333-3333-4444-5555-666666666666").get(), nullptr,
                                                     CFSTR("FixtureFactory")));
  EXPECT_TRUE(CFPlugInUnregisterFactory(uuid(byName).get()));
}

// A factory function of the test program itself.
CFUUIDRef gLastType = nullptr;
// Its address serves as a recognizable instance pointer; nothing is allocated and nothing needs
// releasing.
int gSentinel = 0;
// Records the type it was asked for and counts no instance, so a factory using it can be
// unregistered without any pending bookkeeping.
void* testFactory(CFAllocatorRef, CFUUIDRef typeUUID) {
  gLastType = typeUUID;
  return &gSentinel;
}

// Runs without the fixture plug-in, so the registrations here belong to no bundle and have to be
// removed by the test itself.
TEST(PlugInRegistration, FactoryFunctionsAndTypesByHand) {
  UUIDRef factory = uuid("44444444-0000-4000-8000-000000000001");
  UUIDRef type = uuid("44444444-0000-4000-8000-0000000000FF");
  EXPECT_FALSE(CFPlugInRegisterFactoryFunction(factory.get(), nullptr));
  EXPECT_FALSE(CFPlugInRegisterPlugInType(factory.get(), type.get()));  // no such factory yet
  ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory.get(), testFactory));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CFPlugInRegisterFactoryFunction(uuid("44444444-0000-4000-8000-000000000001").get(), testFactory));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("already registered"), std::string::npos);

  ASSERT_TRUE(CFPlugInRegisterPlugInType(factory.get(), type.get()));
  EXPECT_EQ(factoriesFor("44444444-0000-4000-8000-0000000000FF"),
            std::set<std::string>{"44444444-0000-4000-8000-000000000001"});
  // The same 16 bytes as type, written with a lower-case ff, so the lookup has to match by value.
  // The factory must then receive the very reference the caller passed, not the registered one.
  UUIDRef typeCopy = uuid("44444444-0000-4000-8000-0000000000ff");
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, factory.get(), typeCopy.get()), &gSentinel);
  EXPECT_EQ(gLastType, typeCopy.get());

  EXPECT_TRUE(CFPlugInUnregisterPlugInType(factory.get(), type.get()));
  EXPECT_FALSE(CFPlugInUnregisterPlugInType(factory.get(), type.get()));
  EXPECT_TRUE(factoriesFor("44444444-0000-4000-8000-0000000000FF").empty());
  testing::internal::CaptureStderr();
  // The factory is still registered, but the pair with this type is gone. The capture only keeps
  // the expected diagnostic out of the test output.
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, factory.get(), type.get()), nullptr);
  testing::internal::GetCapturedStderr();

  EXPECT_TRUE(CFPlugInUnregisterFactory(factory.get()));
  EXPECT_FALSE(CFPlugInUnregisterFactory(factory.get()));
  // An unregistered UUID is free for use again; the last call leaves the registry as it was found.
  EXPECT_TRUE(CFPlugInRegisterFactoryFunction(factory.get(), testFactory));
  EXPECT_TRUE(CFPlugInUnregisterFactory(factory.get()));
}

// --- Instance bookkeeping -------------------------------------------------------

TEST_F(PlugInTest, InstanceCountsHoldThePlugInOnceAndRefuseAnUnbalancedRemove) {
  UUIDRef factory = uuid(kFactory);
  const CFIndex before = CFGetRetainCount(plugIn());
  // The plug-in is retained on the first instance and released on the last, not once per instance.
  // Two adds and two removes take the retain count through before + 1, before + 1 and back to
  // before.
  CFPlugInAddInstanceForFactory(factory.get());
  CFPlugInAddInstanceForFactory(factory.get());
  EXPECT_EQ(CFGetRetainCount(plugIn()), before + 1);
  CFPlugInRemoveInstanceForFactory(factory.get());
  EXPECT_EQ(CFGetRetainCount(plugIn()), before + 1);
  CFPlugInRemoveInstanceForFactory(factory.get());
  EXPECT_EQ(CFGetRetainCount(plugIn()), before);

  testing::internal::CaptureStderr();
  // The count is already 0, so this remove must be reported without releasing the plug-in a second
  // time. The add for an unknown factory likewise only reports, giving exactly two lines.
  CFPlugInRemoveInstanceForFactory(factory.get());
  CFPlugInAddInstanceForFactory(uuid("55555555-0000-4000-8000-000000000000").get());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CFGetRetainCount(plugIn()), before);
  EXPECT_NE(err.find("no instance to remove"), std::string::npos) << err;
  EXPECT_NE(err.find("CFPlugInAddInstanceForFactory: no factory"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

TEST(PlugInBookkeeping, UnregisteredFactoryLastsUntilItsLastInstance) {
  UUIDRef factory = uuid("66666666-0000-4000-8000-000000000001");
  ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factory.get(), testFactory));
  CFPlugInAddInstanceForFactory(factory.get());
  // Unregistering hides the factory from lookups at once, but its record stays while one instance
  // is counted.
  EXPECT_TRUE(CFPlugInUnregisterFactory(factory.get()));
  EXPECT_FALSE(CFPlugInUnregisterFactory(factory.get()));  // no longer found

  testing::internal::CaptureStderr();
  CFPlugInRemoveInstanceForFactory(factory.get());  // still counted: no complaint
  std::string balanced = testing::internal::GetCapturedStderr();
  EXPECT_EQ(balanced, "");
  testing::internal::CaptureStderr();
  // The previous remove took the count from 1 to 0 and ended the record, so the same call now
  // finds nothing to balance.
  CFPlugInRemoveInstanceForFactory(factory.get());  // gone now
  std::string unbalanced = testing::internal::GetCapturedStderr();
  EXPECT_NE(unbalanced.find("no instance to remove"), std::string::npos);
  // With the old record gone, the UUID can be registered afresh.
  EXPECT_TRUE(CFPlugInRegisterFactoryFunction(factory.get(), testFactory));
  EXPECT_TRUE(CFPlugInUnregisterFactory(factory.get()));
}

}  // namespace
