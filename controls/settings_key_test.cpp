#include "controls/settings_key.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnlok {
namespace {

// A value stored as another program may leave it: the bytes given and no more.
void StoreRaw(const char* name, const std::string& bytes) {
  SettingsKey key(true);
  ASSERT_TRUE(key.IsOpen());
  win::HKEY raw = nullptr;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, SettingsKeyPath().c_str(), 0, win::KEY_ALL_ACCESS, &raw), 0);
  win::RegSetValueExA(raw, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(bytes.data()),
                      static_cast<win::DWORD>(bytes.size()));
  win::RegCloseKey(raw);
}

TEST(SettingsKey, ATextComesBackAsItWasWritten) {
  SettingsKey key(true);
  ASSERT_TRUE(key.IsOpen());
  const std::string folder = "C:\\Recovered pictures";
  key.WriteText("Folder", folder);
  EXPECT_EQ(key.ReadText("Folder"), folder);
  const std::string longest(kSettingTextRoom - 1, 'x');
  key.WriteText("Longest", longest);
  EXPECT_EQ(key.ReadText("Longest"), longest) << "the longest text that leaves room for its end";
}

// A text without its end that fills the whole room may run on past it: it is no setting.
TEST(SettingsKey, ATextFillingTheWholeRoomIsRefused) {
  StoreRaw("Fills", std::string(kSettingTextRoom, 'a'));
  StoreRaw("Fits", std::string(kSettingTextRoom - 1, 'a'));
  StoreRaw("Beyond", std::string(kSettingTextRoom + 1, 'a'));
  const SettingsKey key;
  EXPECT_FALSE(key.ReadText("Fills").has_value());
  EXPECT_FALSE(key.ReadText("Beyond").has_value());
  EXPECT_EQ(key.ReadText("Fits"), std::string(kSettingTextRoom - 1, 'a'));
  EXPECT_FALSE(key.ReadText("Missing").has_value());
}

TEST(SettingsKey, AByteComesBackAsItWasWritten) {
  SettingsKey key(true);
  key.WriteByte("Flag", 0xA5);
  EXPECT_EQ(key.ReadByte("Flag"), win::BYTE{0xA5});
  EXPECT_FALSE(key.ReadByte("Other").has_value());
}

}  // namespace
}  // namespace tarnlok
