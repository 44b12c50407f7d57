// Page changes of UiPageManager: at once, or by one of the ten transitions, one step per update.
#include <cstring>

#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/gfx/sprite_tools.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_page_manager.h"

namespace {

// Pixels a scroll, connect or break moves per step.
constexpr int32_t UiTransitionStep = 12;
// Fade level change per step.
constexpr int32_t UiFadeStep = 3;
// The half-pictures lie above every element.
constexpr int32_t UiHalvesZ = 1000;

// A null layer or one that is in no scene is left alone, so callers need not check first.
void LeaveScene(Layer* layer) {
  if (layer != nullptr && layer->scene != nullptr) layer->scene->RemoveLayer(layer);
}

}  // namespace

// An unknown name returns before anything is touched, so a running transition goes on. Otherwise
// the running one is ended, the input state cleared, and the change made at once or handed to
// StartTransition.
void UiPageManager::ChangePage(const char* pageName, int32_t newTransition) {
  UiPage* page = FindPage(pageName);
  if (page == nullptr) return;
  // A change while another runs: the running one ends where it stands first, so that its pieces do
  // not stay behind in the scene.
  if (transition != 0) AbortTransition();
  // The focus and the pressed states refer to the page being left. During a fade the focus stays
  // null until ChangeAtOnce activates the new page.
  focusedElement = nullptr;
  penDown = 0;
  keyPressed = 0;
  if (newTransition < UiTransitionFade || newTransition > UiTransitionVBreak) {
    ChangeAtOnce(page);
    return;
  }
  // Effects other than the fade need an outgoing page distinct from the new one; without one the
  // change happens at once.
  if (newTransition != UiTransitionFade && (currentPage == nullptr || currentPage == page)) {
    ChangeAtOnce(page);
    return;
  }
  StartTransition(page, newTransition);
}

// Also called by StepTransition in the middle of a fade. Because the old layer leaves first,
// changing to the page already shown takes its layer out and puts it back in.
void UiPageManager::ChangeAtOnce(UiPage* page) {
  if (currentPage != nullptr) LeaveScene(currentPage->layer);
  currentPage = page;
  focusedElement = page->Activate();
  if (scene != nullptr) {
    scene->AddLayer(page->layer, pageZ);
    scene->InvalidateAll();
  }
}

// Sets up the first picture of an effect; StepTransition does the moving. A fade only notes the
// target's name and leaves currentPage alone until the screen is faded out, while the other
// effects make the new page current right away.
void UiPageManager::StartTransition(UiPage* page, int32_t effect) {
  CopyUiName(targetPage, page->name);
  transition = effect;
  const int32_t sceneW = scene != nullptr ? scene->w : 0;
  const int32_t sceneH = scene != nullptr ? scene->h : 0;
  if (effect == UiTransitionFade) {
    fadePhase = 1;
    return;
  }
  // The outgoing page has to be saved before currentPage is overwritten, as the steps still move
  // or fade its layer.
  previousPage = currentPage;
  currentPage = page;
  focusedElement = page->Activate();
  SpriteLayer* layer = page->layer;
  switch (effect) {
    case UiTransitionAlpha:
      layer->SetAlpha(0);
      if (scene != nullptr) scene->AddLayer(layer, pageZ);
      break;
    case UiTransitionScrollRight:
    case UiTransitionScrollLeft:
    case UiTransitionScrollUp:
    case UiTransitionScrollDown:
      if (scene != nullptr) scene->AddLayer(layer, pageZ);
      // The new page starts one scene size away and is moved back towards 0. For the right scroll
      // it begins at x = sceneW and travels left.
      if (effect == UiTransitionScrollRight) layer->SetPosition(sceneW, 0);
      if (effect == UiTransitionScrollLeft) layer->SetPosition(-sceneW, 0);
      if (effect == UiTransitionScrollUp) layer->SetPosition(0, sceneH);
      if (effect == UiTransitionScrollDown) layer->SetPosition(0, -sceneH);
      break;
    case UiTransitionHConnect:
    case UiTransitionVConnect: {
      if (scene != nullptr) scene->AddLayer(layer, pageZ);
      // The new page stays hidden while its two halves slide in, and is shown by the step in which
      // they meet.
      layer->SetVisible(false);
      const bool horizontal = effect == UiTransitionHConnect;
      CaptureHalves(page, horizontal ? SplitLeftRight : SplitTopBottom);
      // The halves go into the outgoing layer, as the new one is hidden. They start just outside
      // opposite edges of the scene.
      SpriteLayer* outgoing = previousPage->layer;
      if (horizontal) {
        outgoing->AddSprite(firstHalf, -firstHalf->w, 0, UiHalvesZ, 0, 0, 0);
        outgoing->AddSprite(secondHalf, sceneW, 0, UiHalvesZ, 0, 0, 0);
      } else {
        outgoing->AddSprite(firstHalf, 0, -firstHalf->h, UiHalvesZ, 0, 0, 0);
        outgoing->AddSprite(secondHalf, 0, sceneH, UiHalvesZ, 0, 0, 0);
      }
      break;
    }
    case UiTransitionHBreak:
    case UiTransitionVBreak: {
      // The outgoing page is replaced by its picture, so its layer can leave at once. The capture
      // must still come before previousPage is cleared, and the steps then find no outgoing page
      // to remove.
      LeaveScene(previousPage->layer);
      if (scene != nullptr) scene->AddLayer(layer, pageZ);
      const bool horizontal = effect == UiTransitionHBreak;
      CaptureHalves(previousPage, horizontal ? SplitLeftRight : SplitTopBottom);
      previousPage = nullptr;
      // The old picture covers the new page and breaks apart.
      layer->AddSprite(firstHalf, 0, 0, UiHalvesZ, 0, 0, 0);
      // The second half starts where the first one ends, so that together they show the old
      // picture whole.
      if (horizontal) {
        layer->AddSprite(secondHalf, firstHalf->w, 0, UiHalvesZ, 0, 0, 0);
      } else {
        layer->AddSprite(secondHalf, 0, firstHalf->h, UiHalvesZ, 0, 0, 0);
      }
      break;
    }
    default:
      break;
  }
}

// Overwrites both half pointers, so earlier halves must be gone by then; ChangePage sees to that
// by ending a running transition first.
void UiPageManager::CaptureHalves(UiPage* page, int32_t mode) {
  const int32_t sceneW = scene != nullptr ? scene->w : 0;
  const int32_t sceneH = scene != nullptr ? scene->h : 0;
  Sprite* whole = new Sprite();
  // Without a scene, or with an empty one, the picture is still 1 by 1 pixel.
  whole->CreateBlank(sceneW > 0 ? sceneW : 1, sceneH > 0 ? sceneH : 1);
  // The capture starts black: a new image holds whatever the memory held before.
  Image* image = whole->GetImage();
  if (image != nullptr && image->pixels != nullptr) {
    std::memset(image->pixels, 0,
                static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * sizeof(Rgb565));
  }
  page->layer->RenderToImage(whole, 0, 0, sceneW, sceneH);
  firstHalf = new Sprite();
  secondHalf = new Sprite();
  SplitImageHalves(whole, firstHalf, secondHalf, mode);
  delete whole;
}

// A half that lies in a layer is deleted through that layer, a loose one directly. The pointers
// are cleared, so a second call does nothing.
void UiPageManager::DeleteHalves() {
  for (Sprite** half : {&firstHalf, &secondHalf}) {
    Sprite* sprite = *half;
    if (sprite == nullptr) continue;
    if (sprite->layer != nullptr) {
      sprite->layer->DeleteSprite(sprite);
    } else {
      delete sprite;
    }
    *half = nullptr;
  }
}

// Called when another change cuts in or when a step lacks what it needs. The current page remains:
// the new one for most effects, but still the old one if a fade has not yet reached its change.
void UiPageManager::AbortTransition() {
  if (transition == 0) return;
  DeleteHalves();
  if (previousPage != nullptr) {
    LeaveScene(previousPage->layer);
    // An alpha transition may have left this layer partly transparent; it has to be opaque when
    // the page is shown again.
    previousPage->layer->SetAlpha(AlphaOpaque);
    previousPage = nullptr;
  }
  if (currentPage != nullptr) {
    SpriteLayer* layer = currentPage->layer;
    if (transition == UiTransitionAlpha) layer->SetAlpha(AlphaOpaque);
    if (layer->scene != nullptr) layer->SetPosition(0, 0);
    // Undoes the hiding done at the start of a connect.
    layer->SetVisible(true);
  }
  if (fadeLayer != nullptr) fadeLayer->SetLevel(0);
  transition = 0;
  fadePhase = 0;
  if (scene != nullptr) scene->InvalidateAll();
}

// Moves the running effect on by one step and sets transition to 0 when it is finished.
void UiPageManager::StepTransition() {
  SpriteLayer* current = currentPage != nullptr ? currentPage->layer : nullptr;
  SpriteLayer* outgoing = previousPage != nullptr ? previousPage->layer : nullptr;
  // A fade is let through because it can start with no current page at all.
  if (transition != UiTransitionFade && current == nullptr) {
    AbortTransition();
    return;
  }
  auto endWithOutgoing = [&]() {
    if (outgoing != nullptr) LeaveScene(outgoing);
    previousPage = nullptr;
    transition = 0;
  };
  switch (transition) {
    case UiTransitionFade:
      if (fadePhase == 1) {
        // StepLevel returning false is taken as the end of this phase. Without a fade layer the
        // page changes in the first step and the transition ends in the second.
        if (fadeLayer == nullptr || !fadeLayer->StepLevel(UiFadeStep)) {
          // Fully faded out: the page changes under the fade, which then fades back in.
          char target[UiNameSize];
          CopyUiName(target, targetPage);
          UiPage* page = FindPage(target);
          if (page != nullptr) ChangeAtOnce(page);
          // Set even when the target page is not found, so the fade comes back in either way.
          fadePhase = 2;
        }
      } else if (fadeLayer == nullptr || !fadeLayer->StepLevel(-UiFadeStep)) {
        transition = 0;
        fadePhase = 0;
      }
      break;
    case UiTransitionAlpha:
      current->StepAlpha(1);
      current->InvalidateAll();
      if (outgoing != nullptr) {
        outgoing->StepAlpha(-1);
        outgoing->InvalidateAll();
      }
      // The new page's alpha alone decides the end; the outgoing layer is then set back to opaque
      // for its next showing.
      if (current->alpha >= AlphaOpaque) {
        if (outgoing != nullptr) {
          LeaveScene(outgoing);
          outgoing->SetAlpha(AlphaOpaque);
        }
        previousPage = nullptr;
        transition = 0;
      }
      break;
    case UiTransitionScrollRight:
    case UiTransitionScrollLeft:
    case UiTransitionScrollUp:
    case UiTransitionScrollDown: {
      int32_t dx = 0, dy = 0;
      if (transition == UiTransitionScrollRight) dx = -UiTransitionStep;
      if (transition == UiTransitionScrollLeft) dx = UiTransitionStep;
      if (transition == UiTransitionScrollUp) dy = -UiTransitionStep;
      if (transition == UiTransitionScrollDown) dy = UiTransitionStep;
      // Both layers move by the same amount, which keeps the distance between them.
      current->SetPosition(current->x + dx, current->y + dy);
      current->InvalidateAll();
      if (outgoing != nullptr) {
        outgoing->SetPosition(outgoing->x + dx, outgoing->y + dy);
        outgoing->InvalidateAll();
      }
      // The sign of the movement picks the test. From x = 640 in steps of 12, 53 steps leave 4 and
      // the 54th gives -8, which ends the scroll; the position is then set to exactly 0.
      bool done = (dx < 0 && current->x <= 0) || (dx > 0 && current->x >= 0) || (dy < 0 && current->y <= 0) ||
                  (dy > 0 && current->y >= 0);
      if (done) {
        current->SetPosition(0, 0);
        endWithOutgoing();
      }
      break;
    }
    case UiTransitionHConnect:
    case UiTransitionVConnect: {
      const bool horizontal = transition == UiTransitionHConnect;
      if (firstHalf == nullptr || secondHalf == nullptr) {
        AbortTransition();
        break;
      }
      if (horizontal) {
        firstHalf->SetPosition(firstHalf->x + UiTransitionStep, 0, KeepCoord);
        secondHalf->SetPosition(secondHalf->x - UiTransitionStep, 0, KeepCoord);
      } else {
        firstHalf->SetPosition(0, firstHalf->y + UiTransitionStep, KeepCoord);
        secondHalf->SetPosition(0, secondHalf->y - UiTransitionStep, KeepCoord);
      }
      if (outgoing != nullptr) outgoing->InvalidateAll();
      // A first half 320 wide starts at -320 and reaches 4 after 27 steps. Landing exactly on 0
      // does not end the effect yet; one more step is made.
      if ((horizontal ? firstHalf->x : firstHalf->y) >= 1) {
        // The halves lie in the outgoing layer, so they are deleted before that layer leaves the
        // scene. The new page takes their place in the same step.
        DeleteHalves();
        endWithOutgoing();
        current->SetVisible(true);
        current->InvalidateAll();
      }
      break;
    }
    case UiTransitionHBreak:
    case UiTransitionVBreak: {
      const bool horizontal = transition == UiTransitionHBreak;
      if (firstHalf == nullptr || secondHalf == nullptr) {
        AbortTransition();
        break;
      }
      if (horizontal) {
        firstHalf->SetPosition(firstHalf->x - UiTransitionStep, 0, KeepCoord);
        secondHalf->SetPosition(secondHalf->x + UiTransitionStep, 0, KeepCoord);
      } else {
        firstHalf->SetPosition(0, firstHalf->y - UiTransitionStep, KeepCoord);
        secondHalf->SetPosition(0, secondHalf->y + UiTransitionStep, KeepCoord);
      }
      current->InvalidateAll();
      // Only the first half is measured, as the second moves by the same step the other way. A
      // half 320 wide has its far edge at 320 - 324 = -4 after 27 steps, which ends the break. The
      // sum is made in 64 bits so that it cannot overflow.
      const int64_t edge = horizontal ? static_cast<int64_t>(firstHalf->x) + firstHalf->w
                                      : static_cast<int64_t>(firstHalf->y) + firstHalf->h;
      if (edge < 0) {
        DeleteHalves();
        transition = 0;
      }
      break;
    }
    default:
      // An unknown number is cleared so that it cannot keep a transition running for ever.
      transition = 0;
      break;
  }
}
