// Every level of every game can be won: a player that sees what the screen holds (the game's own
// records) and taps like a careful human, a tap every few steps, wins each practice level of the
// generated layouts within its time, so that the next level follows. The bots know the game's rules,
// not the layout: positions, speeds and times all come from the archive.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "game/balloon/balloon_screen.h"
#include "game/memory/memory_screen.h"
#include "game/picker/picker_screen.h"
#include "game/puzzle/puzzle_screen.h"
#include "game/selector/selector_screen.h"
#include "tests/tools/game_run_fixture.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ui/ui_element.h"

class AssetWinnableTest : public AssetGameRunTest {
 protected:
  void Tap(int32_t x, int32_t y) {
    gCurrentScreen->OnPointer(InputPenDown, x, y);
    gCurrentScreen->OnPointer(InputPenUp, x, y);
  }

  // Plays one practice level with the bot, called once per update step while the game is in play; true
  // when the level was won (the next level of the same game follows).
  template <typename Game>
  bool PlayLevel(const char* name, int32_t level, const std::function<void(Game*, int32_t)>& bot) {
    gGame->profile.playMode = 2;
    gGame->profile.practiceLevel = level;
    gGame->profile.practiceFailed = 0;
    gGame->ChangeScreen(name, 0);
    Run(40, 0);
    Tap(2, 120);  // dismisses the caption
    for (int32_t step = 0; step < 50 * 300; ++step) {
      if (gGame->profile.practiceFailed != 0 || gGame->profile.practiceLevel != level) break;
      Game* game = dynamic_cast<Game*>(gCurrentScreen);
      if (game == nullptr) break;
      if (game->state == MiniGamePlay && !game->caption.IsVisible()) bot(game, step);
      Run(1, 0);
    }
    return gGame->profile.practiceFailed == 0 && gGame->profile.practiceLevel == level + 1;
  }
};

TEST_F(AssetWinnableTest, BalloonLevels) {
  for (int32_t level = 1; level <= 10; ++level) {
    bool won = PlayLevel<BalloonScreen>("BALLOONSCREEN", level, [this](BalloonScreen* g, int32_t step) {
      if (step % 4 != 0) return;
      int32_t height = g->balloonLayer->h;
      for (BalloonRecord* b : g->balloons) {
        Sprite* s = b->sprite;
        int32_t cy = s->y + s->h / 2 - 5;  // the middle of the balloon's body, above its string
        if (cy > 10 && cy < height - 10) {
          Tap(s->x + s->w / 2 + g->balloonLayer->x, cy + g->balloonLayer->y);
          return;
        }
      }
    });
    EXPECT_TRUE(won) << "level " << level;
  }
}

TEST_F(AssetWinnableTest, MemoryLevels) {
  for (int32_t level = 1; level <= 10; ++level) {
    int32_t partner = -1;
    bool won = PlayLevel<MemoryScreen>("MEMORYSCREEN", level, [&](MemoryScreen* g, int32_t step) {
      if (step % 5 != 0 || g->cards.count <= 2) return;
      auto centre = [&](int32_t i) {
        Sprite* icon = g->cards[i]->icon;
        Tap(icon->x + icon->w / 2, icon->y + icon->h / 2);
      };
      if (g->firstCard == -1 && g->secondCard == -1) {
        for (int32_t j = 1; j < g->cards.count; ++j)
          if (g->cards[j]->icon->frame == g->cards[0]->icon->frame) partner = j;
        centre(0);
      } else if (g->firstCard == 0 && g->secondCard == -1 && partner > 0 && partner < g->cards.count) {
        centre(partner);
      }
    });
    EXPECT_TRUE(won) << "level " << level;
  }
}

TEST_F(AssetWinnableTest, PuzzleLevels) {
  for (int32_t level = 1; level <= 10; ++level) {
    bool won = PlayLevel<PuzzleScreen>("PUZZLESCREEN", level, [](PuzzleScreen* g, int32_t step) {
      if (step % 10 != 0) return;
      int32_t half = g->tileSize / 2;
      for (PuzzleTile* t : g->tiles) {
        if (t->sprite->x == t->homeX && t->sprite->y == t->homeY) continue;
        gCurrentScreen->OnPointer(InputPenDown, t->sprite->x + half, t->sprite->y + half);
        gCurrentScreen->OnPointer(InputPenMove, t->homeX + half, t->homeY + half);
        gCurrentScreen->OnPointer(InputPenUp, t->homeX + half, t->homeY + half);
        return;
      }
    });
    EXPECT_TRUE(won) << "level " << level;
  }
}

TEST_F(AssetWinnableTest, PickerLevels) {
  for (int32_t level = 1; level <= 10; ++level) {
    bool won = PlayLevel<PickerScreen>("PICKERSCREEN", level, [this](PickerScreen* g, int32_t) {
      struct Lift {
        Crane* crane;
        PickerBelt* belt;
        const char* button;
      };
      for (Lift lift : {Lift{g->crane1, &g->belt1, "LIFT1"}, Lift{g->crane2, &g->belt2, "LIFT2"}}) {
        Crane* c = lift.crane;
        if (c == nullptr || c->leaving || c->descending || c->hook->y != c->topY || c->speed <= 0) continue;
        // Where each garbage item will be when the hook, lowered now, reaches the bottom.
        int64_t steps = (static_cast<int64_t>(c->bottomY - c->topY) << 16) / c->speed;
        int32_t grabX = c->x + c->hook->w / 2;
        for (BeltItem* item : lift.belt->items) {
          if (!item->garbage || item->grabbed) continue;
          int64_t centre = (item->x + (static_cast<int64_t>(lift.belt->speed) * steps)) / 65536 + item->sprite->w / 2;
          if (std::llabs(centre - grabX) <= 4) {
            UiElement* button = g->hudPages.FindElement(lift.button);
            ASSERT_NE(button, nullptr);
            Tap(button->sprite->x + button->sprite->w / 2, button->sprite->y + button->sprite->h / 2);
            break;
          }
        }
      }
    });
    EXPECT_TRUE(won) << "level " << level;
  }
}

namespace {

// The road map of the selector as a tree from the start: for every road cell the cell it is reached from.
struct RoadTree {
  std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> parent;
  std::map<int32_t, std::pair<int32_t, int32_t>> boxOfColour;  // item colour -> box cell

  explicit RoadTree(const SelectorScreen* g) {
    auto road = [g](int32_t c, int32_t r) {
      if (c < 0 || r < 0 || c >= g->mapColumns || r >= g->mapRows) return false;
      Rgb565 v = g->cellValues[c][r];
      return v == 0x0000 || v == 0x07E0 || v == 0xF800 || v == 0xFFE0 || v == 0x07FF || v == 0x0400 || v == 0x8010;
    };
    const Rgb565 boxes[5] = {0xF800, 0xFFE0, 0x07FF, 0x0400, 0x8010};
    std::vector<std::pair<int32_t, int32_t>> queue{{g->startCol, g->startRow}};
    parent[queue[0]] = queue[0];
    for (size_t i = 0; i < queue.size(); ++i) {
      auto [c, r] = queue[i];
      for (int32_t k = 0; k < 5; ++k)
        if (g->cellValues[c][r] == boxes[k]) boxOfColour[k] = {c, r};
      for (auto [dc, dr] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
        std::pair<int32_t, int32_t> next{c + dc, r + dr};
        if (road(next.first, next.second) && !parent.count(next)) {
          parent[next] = {c, r};
          queue.push_back(next);
        }
      }
    }
  }
  // The cells from the start to the target, in order.
  std::vector<std::pair<int32_t, int32_t>> PathTo(std::pair<int32_t, int32_t> target) const {
    std::vector<std::pair<int32_t, int32_t>> path{target};
    while (parent.count(path.back()) && parent.at(path.back()) != path.back()) path.push_back(parent.at(path.back()));
    std::reverse(path.begin(), path.end());
    return path;
  }
};

}  // namespace

TEST_F(AssetWinnableTest, SelectorLevels) {
  for (int32_t level = 1; level <= 10; ++level) {
    bool won = PlayLevel<SelectorScreen>("SELECTORSCREEN", level, [this](SelectorScreen* g, int32_t step) {
      if (step % 3 != 0) return;
      RoadTree tree(g);
      // Each switch is set for the nearest item that has still to pass it on the way to its box.
      for (Switch* sw : g->switches) {
        std::pair<int32_t, int32_t> here{sw->col, sw->row};
        int32_t best = 1 << 30, wanted = -1;
        for (SelectorItem* item : g->items) {
          if (!tree.boxOfColour.count(item->colour)) continue;
          auto path = tree.PathTo(tree.boxOfColour[item->colour]);
          auto at = std::find(path.begin(), path.end(), std::pair{item->col, item->row});
          auto sw_at = std::find(path.begin(), path.end(), here);
          if (at == path.end() || sw_at == path.end() || sw_at <= at || sw_at + 1 == path.end()) continue;
          int32_t distance = static_cast<int32_t>(sw_at - at);
          if (distance >= best) continue;
          best = distance;
          auto next = *(sw_at + 1);
          int32_t dc = next.first - sw->col, dr = next.second - sw->row;
          wanted = dr < 0 ? 0 : dc > 0 ? 1 : dr > 0 ? 2 : 3;  // the switch frames: up, right, down, left
        }
        if (wanted >= 0 && sw->sprite->frame != wanted) {
          Tap(sw->sprite->x + sw->sprite->w / 2, sw->sprite->y + sw->sprite->h / 2);
          return;  // one tap per turn, as a player's finger
        }
      }
    });
    EXPECT_TRUE(won) << "level " << level;
  }
}
