// The settings page of the generated menu: the volume level sprites follow the volumes while the player
// presses the volume buttons, not only when the menu is next entered.
#include "game/menu/menu_screen.h"
#include "tests/tools/game_run_fixture.h"
#include "velmar/gfx/sprite.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"

namespace {

// A click in the middle of an element's sprite, as the stylus gives it.
void Click(MenuScreen* menu, const char* elementName) {
  UiElement* element = menu->pages.FindElementInPage("PAGE_SETTINGS", elementName);
  ASSERT_NE(element, nullptr) << elementName;
  ASSERT_NE(element->sprite, nullptr) << elementName;
  const int32_t x = element->sprite->x + element->sprite->w / 2;
  const int32_t y = element->sprite->y + element->sprite->h / 2;
  menu->OnPointer(InputPenDown, x, y);
  menu->OnPointer(InputPenUp, x, y);
}

int32_t Frame(MenuScreen* menu, const char* elementName) {
  UiElement* element = menu->pages.FindElementInPage("PAGE_SETTINGS", elementName);
  if (element == nullptr || element->sprite == nullptr) return -1;
  return element->sprite->frame;
}

}  // namespace

TEST_F(AssetGameRunTest, VolumeLevelsFollowTheVolumeButtons) {
  gGame->ChangeScreen("MENUSCREEN", 0);
  ASSERT_STREQ(CurrentName(), "MENUSCREEN");
  MenuScreen* menu = static_cast<MenuScreen*>(gCurrentScreen);
  menu->pages.ChangePage("PAGE_SETTINGS", 0);
  Run(30, 0);
  ASSERT_NE(menu->pages.currentPage, nullptr);
  ASSERT_STREQ(menu->pages.currentPage->name, "PAGE_SETTINGS");

  struct Press {
    const char* button;
    bool music;
  };
  // From the default 192 up to the top and past it, then down to 0 and past it, for both volumes.
  const Press presses[] = {{"INCMUSIC", true},  {"INCMUSIC", true},  {"DECMUSIC", true},  {"DECMUSIC", true},
                           {"DECMUSIC", true},  {"DECMUSIC", true},  {"DECMUSIC", true},  {"INCMUSIC", true},
                           {"DECSOUND", false}, {"DECSOUND", false}, {"DECSOUND", false}, {"DECSOUND", false},
                           {"INCSOUND", false}, {"INCSOUND", false}, {"INCSOUND", false}, {"INCSOUND", false},
                           {"INCSOUND", false}};
  for (const Press& press : presses) {
    SCOPED_TRACE(press.button);
    Click(menu, press.button);
    Run(5, 0);
    EXPECT_EQ(Frame(menu, "MUSICVOL"), gGame->settings.musicVolume / 64);
    EXPECT_EQ(Frame(menu, "SOUNDVOL"), gGame->settings.soundVolume / 64);
  }
  // The presses did reach the volumes: the table ends with the music at 64 and the sound at the top.
  EXPECT_EQ(gGame->settings.musicVolume, 64);
  EXPECT_EQ(gGame->settings.soundVolume, 256);
  EXPECT_TRUE(HeadlessMessageBoxes().empty());
}
