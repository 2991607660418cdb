// The registry's key store in the user folder, and COM creation of built-in classes.
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "testsupport/ScratchFolder.h"

namespace plat {
namespace {

using Registry = ::testsupport::ScratchTest;

// Follows one key from a failed open, through creation and a stored string, to reads with short
// and ample buffers. Handles are closed between steps, so the later opens have to find the key by
// name.
TEST_F(Registry, KeysAndValuesLiveInTheUserFolder) {
  Hkey key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(kHkeyCurrentUser, "Software\\Kestro", 0, 0, &key), kRegFileNotFound);
  // Backslashes at either end of the path are ignored, and the missing parent "Software" is
  // created on the way.
  ASSERT_EQ(RegCreateKeyA(kHkeyCurrentUser, "\\Software\\Kestro\\", &key), kRegSuccess);
  const char text[] = "Cessna";
  ASSERT_EQ(
      RegSetValueExA(key, "Plane", 0, kRegSz, reinterpret_cast<const uint8_t*>(text), sizeof text),
      kRegSuccess);
  EXPECT_EQ(RegCloseKey(key), kRegSuccess);
  EXPECT_EQ(RegCloseKey(key), kRegInvalidHandle);
  EXPECT_TRUE(ExistsHost(user_ + "/registry.ini"));

  // The key above was made too, and names compare without regard to case.
  ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, "software", 0, 0, &key), kRegSuccess);
  RegCloseKey(key);
  // A forward slash separates key names as well as a backslash does.
  ASSERT_EQ(RegOpenKeyExA(kHkeyCurrentUser, "SOFTWARE/kestro", 0, 0, &key), kRegSuccess);
  char value[16] = {};
  // The size goes in as the buffer's room and comes back as the room needed: 3 is too small for
  // "Cessna", so the call reports 7, six letters and the null. It must be set again before the
  // next query.
  uint32_t size = 3;
  uint32_t type = 0;
  EXPECT_EQ(
      RegQueryValueExA(key, "plane", nullptr, &type, reinterpret_cast<uint8_t*>(value), &size),
      kRegMoreData);
  EXPECT_EQ(size, 7u);
  size = sizeof value;
  EXPECT_EQ(
      RegQueryValueExA(key, "plane", nullptr, &type, reinterpret_cast<uint8_t*>(value), &size),
      kRegSuccess);
  EXPECT_STREQ(value, "Cessna");
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(
      RegQueryValueExA(key, "Glider", nullptr, &type, reinterpret_cast<uint8_t*>(value), &size),
      kRegFileNotFound);
  // Only one-line strings, and no section brackets in key names.
  const char twoLines[] = "a\nb";
  EXPECT_EQ(RegSetValueExA(key, "x", 0, kRegSz, reinterpret_cast<const uint8_t*>(twoLines),
                           sizeof twoLines),
            kRegInvalidParameter);
  EXPECT_EQ(RegSetValueExA(key, "x", 0, 4, reinterpret_cast<const uint8_t*>(text), 4),
            kRegInvalidParameter);
  RegCloseKey(key);
  EXPECT_EQ(RegCreateKeyA(kHkeyCurrentUser, "Bad[Key]", &key), kRegInvalidHandle);
  // The null handle is what gets reported, although the data pointer is null too.
  EXPECT_EQ(RegSetValueExA(nullptr, "x", 0, kRegSz, nullptr, 0), kRegInvalidHandle);
}

// Stands in for a class factory: it reports success without making an object, so there is nothing
// to release.
int32_t MakeNothing(const Guid&, void** object) {
  *object = nullptr;
  return kComOk;
}

// The steps build on each other: creation fails before initialisation, then for want of a
// registered class, and works once a factory is registered.
TEST(Com, OnlyBuiltInClassesAfterInitialisation) {
  const Guid clsid{1, 2, 3, {4}};
  // Starts out non-null so that the check below proves a failed creation clears the caller's
  // pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, kClsctxInprocServer, clsid, &object),
            kComNotInitialized);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(CoInitialize(nullptr), kComOk);
  // A repeated initialisation gives kComFalse, yet it counts as a success that needs its own
  // CoUninitialize, hence the two calls at the end.
  EXPECT_EQ(CoInitialize(nullptr), kComFalse);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, kClsctxInprocServer, clsid, &object),
            kComClassNotRegistered);
  CoRegisterBuiltinClass(clsid, &MakeNothing);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, kClsctxInprocServer, clsid, &object), kComOk);
  // Any non-null outer object asks for aggregation, which is refused even for a registered class.
  EXPECT_EQ(CoCreateInstance(clsid, &object, kClsctxInprocServer, clsid, &object),
            kComNoAggregation);
  // Takes MakeNothing out of the table, which would otherwise outlast this test.
  CoRegisterBuiltinClass(clsid, nullptr);
  CoUninitialize();
  CoUninitialize();
}

}  // namespace
}  // namespace plat
