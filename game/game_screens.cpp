// The one place where the game's screens are made and registered by name, in their fixed order, and where
// the intro and exit sequence is set up.
#include "game/balloon/balloon_screen.h"
#include "game/game.h"
#include "game/level/level_screen.h"
#include "game/memory/memory_screen.h"
#include "game/menu/menu_screen.h"
#include "game/nameentry/name_screen.h"
#include "game/picker/picker_screen.h"
#include "game/puzzle/puzzle_screen.h"
#include "game/selector/selector_screen.h"
#include "velmar/core/strings.h"
#include "velmar/screen/screen.h"
#include "velmar/script/sequence_screen.h"

// Screens are found later by the name given here: the level screen's GoToScreen and the sequence's
// nextScreen both ask for "MENUSCREEN", so renaming it means changing those strings too. The game
// takes over the new objects and deletes them in its destructor.
void CreateGameScreens(Game* game, DisplaySurface* display) {
  game->AddScreen(new MenuScreen(display, "MENUSCREEN"));
  game->AddScreen(new PuzzleScreen(display));
  game->AddScreen(new MemoryScreen(display));
  game->AddScreen(new PickerScreen(display));
  game->AddScreen(new SelectorScreen(display));
  game->AddScreen(new BalloonScreen(display));
  game->AddScreen(new LevelScreen(display, "LEVELSCREEN"));
  game->AddScreen(new NameScreen(display, "NAMESCREEN"));
}

// Fills the configuration first, then registers the screen and hands it over. The sound manager
// pointer is read from game here, so the game must already have made it.
SequenceScreen* CreateSequenceScreen(Game* game, DisplaySurface* display) {
  SequenceConfig* config = new SequenceConfig();
  config->manager = game;
  config->soundManager = game->soundManager;
  WideCopyBounded(config->labelFont, SequenceLabelFontSize, u"gf_version");
  config->versionLabelUpdate = 0;
  config->display = display;
  const char next[] = "MENUSCREEN";
  // sizeof counts the closing zero, so 11 bytes are copied for the 10 letters and nextScreen ends
  // up terminated.
  for (uint32_t i = 0; i < sizeof(next); ++i) config->nextScreen[i] = next[i];
  config->nextParameter = 0;

  SequenceScreen* sequence = new SequenceScreen(display, "gameframe");
  game->AddScreen(sequence);
  sequence->SetConfig(config);
  // Two pictures belong to the intro phase and fade in; the exit picture has both fade flags set.
  sequence->AddSequencePicture(u"title/loading1.spr", 40, SequencePhaseIntro, SequenceFadeIn);
  sequence->AddSequencePicture(u"splashscreen/splashscreen.spr", 80, SequencePhaseIntro, SequenceFadeIn);
  sequence->AddSequencePicture(u"title/exit.spr", 40, SequencePhaseExit, SequenceFadeIn | SequenceFadeOut);
  return sequence;
}
