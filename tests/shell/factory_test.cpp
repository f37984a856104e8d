// The plug-in factory, the instance's IUnknown answers and reference counts,
// and the extension interface object with its ten-slot table.
#include <gtest/gtest.h>

#include <string>

#include "platform/cf.h"
#include "platform/print.h"
#include "shell/PDEShell.h"

namespace {

class Factory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // As the bundle's information dictionary registers it.
    factoryID_ = CFUUIDCreateFromString(nullptr, CFSTR(kOrvelPDEFactoryIDStr));
    CFPlugInRegisterFactoryFunction(factoryID_, OrvelPDEPluginFactory);
  }
  void SetUp() override {
    type_ = CFUUIDCreateFromString(nullptr, CFSTR(kAppPrintDialogTypeIDStr));
    extension_ = CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr));
  }
  void TearDown() override {
    CFRelease(type_);
    CFRelease(extension_);
  }
  static CFUUIDRef factoryID_;
  CFUUIDRef type_ = nullptr;
  CFUUIDRef extension_ = nullptr;
};
CFUUIDRef Factory::factoryID_ = nullptr;

TEST_F(Factory, OtherTypesGetNothing) {
  CFUUIDRef other = CFUUIDCreateFromString(nullptr, CFSTR("A996FD7E-B738-11D3-8519-0050E4603277"));
  EXPECT_EQ(OrvelPDEPluginFactory(nullptr, other), nullptr);
  EXPECT_EQ(OrvelPDEPluginFactory(nullptr, nullptr), nullptr);
  CFRelease(other);
}

// Whether CFPlugIn counts no instance of the factory: removing one then is
// refused with a line on standard error. Puts back what it took.
bool factoryHasNoInstance(CFUUIDRef factoryID) {
  ::testing::internal::CaptureStderr();
  CFPlugInRemoveInstanceForFactory(factoryID);
  bool refused = ::testing::internal::GetCapturedStderr().find("has no instance") != std::string::npos;
  if (!refused) CFPlugInAddInstanceForFactory(factoryID);
  return refused;
}

TEST_F(Factory, InstancesAreCountedWithCFPlugInFromCreationToTheLastRelease) {
  EXPECT_EQ(OrvelPDEPluginFactory(nullptr, extension_), nullptr);
  EXPECT_TRUE(factoryHasNoInstance(factoryID_));  // a refused type registers nothing
  void* instance = OrvelPDEPluginFactory(nullptr, type_);
  ASSERT_NE(instance, nullptr);
  EXPECT_FALSE(factoryHasNoInstance(factoryID_));
  void* same = nullptr;
  ASSERT_EQ(QueryInterface(instance, CFUUIDGetUUIDBytes(kIUnknownUUID), &same), S_OK);
  EXPECT_EQ(IUnknownRelease(instance), 1u);
  EXPECT_FALSE(factoryHasNoInstance(factoryID_));
  EXPECT_EQ(IUnknownRelease(instance), 0u);
  EXPECT_TRUE(factoryHasNoInstance(factoryID_));
}

TEST_F(Factory, InstanceCountsItsReferencesAndIsFreedAtZero) {
  void* instance = OrvelPDEPluginFactory(nullptr, type_);
  ASSERT_NE(instance, nullptr);
  auto* table = *static_cast<IUnknownVTbl**>(instance);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->_reserved, nullptr);
  EXPECT_EQ(table->QueryInterface, &QueryInterface);
  EXPECT_EQ(table->AddRef(instance), 2u);
  EXPECT_EQ(table->Release(instance), 1u);
  EXPECT_EQ(table->Release(instance), 0u);  // freed; the sanitizer build checks nothing touches it
  EXPECT_EQ(IUnknownAddRef(nullptr), 0u);
  EXPECT_EQ(IUnknownRelease(nullptr), 0u);
}

TEST_F(Factory, QueryInterfaceAnswersPerInterface) {
  void* instance = OrvelPDEPluginFactory(nullptr, type_);
  ASSERT_NE(instance, nullptr);

  // IUnknown: the same instance, one reference more.
  void* same = nullptr;
  EXPECT_EQ(QueryInterface(instance, CFUUIDGetUUIDBytes(kIUnknownUUID), &same), S_OK);
  EXPECT_EQ(same, instance);
  EXPECT_EQ(IUnknownAddRef(instance), 3u);
  EXPECT_EQ(IUnknownRelease(instance), 2u);

  // The extension interface: a fresh object with count 1 each time; the
  // instance's count does not change.
  void* first = nullptr;
  void* second = nullptr;
  EXPECT_EQ(QueryInterface(instance, CFUUIDGetUUIDBytes(extension_), &first), S_OK);
  EXPECT_EQ(QueryInterface(instance, CFUUIDGetUUIDBytes(extension_), &second), S_OK);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(static_cast<PDEInterfaceObject*>(first)->refCount, 1u);
  EXPECT_EQ(IUnknownAddRef(instance), 3u);
  EXPECT_EQ(IUnknownRelease(instance), 2u);

  // Anything else: E_NOINTERFACE and NULL.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(QueryInterface(instance, CFUUIDGetUUIDBytes(type_), &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  auto* header = static_cast<PMPlugInHeaderInterface*>(first);
  EXPECT_EQ(Release(&header), noErr);
  header = static_cast<PMPlugInHeaderInterface*>(second);
  EXPECT_EQ(Release(&header), noErr);
  EXPECT_EQ(IUnknownRelease(instance), 1u);
  EXPECT_EQ(IUnknownRelease(instance), 0u);
}

TEST_F(Factory, InterfaceTableHoldsTheTenSlotsInOrder) {
  void* instance = OrvelPDEPluginFactory(nullptr, type_);
  void* answer = nullptr;
  ASSERT_EQ(QueryInterface(instance, CFUUIDGetUUIDBytes(extension_), &answer), S_OK);
  const PlugInIntfVTable* table = static_cast<PlugInIntf*>(answer)->vtable;
  EXPECT_EQ(table->plugInHeader.Retain, &Retain);
  EXPECT_EQ(table->plugInHeader.Release, &Release);
  EXPECT_EQ(table->Prologue, &Prologue);
  EXPECT_EQ(table->Initialize, &Initialize);
  EXPECT_EQ(table->Sync, &Sync);
  EXPECT_EQ(table->GetSummaryText, &GetSummaryText);
  EXPECT_EQ(table->Open, &Open);
  EXPECT_EQ(table->Close, &Close);
  EXPECT_EQ(table->Terminate, &Terminate);

  PMPlugInAPIVersion version{9, 9, 9, 9};
  auto* header = static_cast<PMPlugInHeaderInterface*>(answer);
  EXPECT_EQ(table->plugInHeader.GetAPIVersion(header, &version), noErr);
  EXPECT_EQ(version.buildVersionMajor, 1u);
  EXPECT_EQ(version.buildVersionMinor, 0u);
  EXPECT_EQ(version.baseVersionMajor, 1u);
  EXPECT_EQ(version.baseVersionMinor, 0u);

  // Retain raises the count; each Release takes the caller's pointer.
  EXPECT_EQ(Retain(header), noErr);
  EXPECT_EQ(static_cast<PDEInterfaceObject*>(answer)->refCount, 2u);
  PMPlugInHeaderInterface* other = header;
  EXPECT_EQ(Release(&other), noErr);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(static_cast<PDEInterfaceObject*>(answer)->refCount, 1u);
  EXPECT_EQ(Release(&header), noErr);  // the last: frees object and table
  EXPECT_EQ(header, nullptr);
  EXPECT_EQ(Release(&header), noErr);  // a second Release on that pointer does nothing
  EXPECT_EQ(Release(nullptr), noErr);
  EXPECT_EQ(Retain(nullptr), noErr);
  IUnknownRelease(instance);
}

}  // namespace
