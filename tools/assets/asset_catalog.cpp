/*
 * Fills one set by running the generators in turn; where two put the same name, the later one's
 * contents stay.
 */
#include "tools/assets/asset_parts.h"

void BuildGameAssets(AssetSet& assets) {
  AddFonts(assets);
  AddCommonArt(assets);
  AddBalloonArt(assets);
  AddFireworksArt(assets);
  AddSequencePictures(assets);
  AddMenuScreen(assets);
  AddLevelScreen(assets);
  AddNameScreen(assets);
  AddPuzzleGame(assets);
  AddMemoryGame(assets);
  AddBalloonGame(assets);
  AddPickerGame(assets);
  AddSelectorGame(assets);
  AddSounds(assets);
  AddMusic(assets);
}
