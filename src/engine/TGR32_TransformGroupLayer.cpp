/*
 * Frames a multiple selection of layers and moves, centres or aligns them together. Membership
 * changes cancel any work in progress and set visibility from the member count. Hit testing copies
 * each member's own corner points into four shared handles and tests them in turn. A drag follows
 * MouseDown (save start, fast rebuild), MouseMove (live offsets with history off) and MouseUp (one
 * recorded step). Arrow keys go through FNudge, and Centered and Aligned go through ChangeMembers.
 */
#include "engine/TGR32_TransformGroupLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "components/QvoUtils.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "history/THistoryDisableScope.h"
#include "raster/TBitmap32.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

using enum TGR32_TransformGroupLayerDragState;
using enum TGR32_TransformGroupLayerHandle;

// The hint is held at namespace scope, so SetLayersLockHint changes it for every frame at once.
QString GLayersLockHint = QStringLiteral("Некоторые слои заблокированы");

}  // namespace

QString TGR32_TransformGroupLayer::LayersLockHint() { return GLayersLockHint; }
void TGR32_TransformGroupLayer::SetLayersLockHint(const QString& Value) { GLayersLockHint = Value; }

TGR32_TransformGroupLayer::TGR32_TransformGroupLayer(TLayerCollection* LayerCollection)
    : TGR32_ToolLayer(LayerCollection),
      FProject(LayerCollection ? dynamic_cast<TGR32_CoreProject*>(LayerCollection->Owner()) : nullptr) {
  SetScaled(true);
  // Mouse events are on from the start. The frame stays hidden until AddLayer gives it a member.
  SetLayerOptions((LayerOptions() | loMouseEvents) & ~loVisible);
}

// ---------------------------------------------------------------- members

void TGR32_TransformGroupLayer::CancelWork() {
  // Everything a burst of arrow keys did is recorded; the next press starts a new burst.
  FNudge.End();
  // With no drag and no hit state there is nothing to roll back, although the nudge burst above
  // has still been ended.
  if (!FIsDrag && FDragState == tgldsNone) return;
  TLayerChangeScope Scope(*this);
  for (int I = 0; I < LayerCount(); ++I) {
    TGR32_CoreLayer* M = Layers(I);
    // Members are put back only when the drag moved them live. The history is off so that this
    // restoration leaves no undo step.
    if (FIsDrag && FRefreshDrag) {
      THistoryDisableScope NoHistory(M->History());
      M->SetLocation(M->SaveLocation());
    }
    // Fast rebuild is cleared on every member, whether or not it was moved.
    M->SetFastRebuild(false);
  }
  FIsDrag = false;
  FDragState = tgldsNone;
}

void TGR32_TransformGroupLayer::AddLayer(TGR32_CoreLayer* Layer) {
  TLayerChangeScope Scope(*this);
  CancelWork();
  BringToFront();
  if (Layer) {
    Layer->SetFastRebuild(false);
    // Adding an existing member changes nothing about its membership, but the cancel, raise and
    // fast-rebuild reset above still happen.
    if (!FindLayer(Layer)) {
      TGR32_ToolLayer::AddLayer(Layer);
      // The saved location and angle are the baseline that CancelWork and MouseUp restore to.
      Layer->SetSaveLocation(Layer->Location());
      Layer->SetSaveAngle(Layer->Angle());
    }
  }
  SetVisible(LayerCount() > 0);
}

void TGR32_TransformGroupLayer::RemoveLayer(TGR32_CoreLayer* Layer) {
  TLayerChangeScope Scope(*this);
  CancelWork();
  BringToFront();
  if (Layer) {
    Layer->SetFastRebuild(false);
    TGR32_ToolLayer::RemoveLayer(Layer);
  }
  SetVisible(LayerCount() > 0);
}

void TGR32_TransformGroupLayer::ClearLayers() {
  TLayerChangeScope Scope(*this);
  CancelWork();
  BringToFront();
  // Fast rebuild is cleared before the base list is emptied, because after that Layers(I) no
  // longer reaches these members.
  for (int I = 0; I < LayerCount(); ++I) Layers(I)->SetFastRebuild(false);
  TGR32_ToolLayer::ClearLayers();
  SetVisible(false);
}

// ---------------------------------------------------------------- properties

void TGR32_TransformGroupLayer::SetCropped(bool Value) {
  if (Value == FCropped) return;
  TLayerChangeScope Scope(*this);
  FCropped = Value;
}

void TGR32_TransformGroupLayer::SetHandles(TGR32_TransformGroupLayerHandles Value) {
  if (Value == FHandles) return;
  TLayerChangeScope Scope(*this);
  FHandles = Value;
}

void TGR32_TransformGroupLayer::SetRefreshDrag(bool Value) {
  if (Value == FRefreshDrag) return;
  TLayerChangeScope Scope(*this);
  FRefreshDrag = Value;
}

void TGR32_TransformGroupLayer::SetScreenCursor(TCursor Cursor) const {
  if (FProject && FProject->Host()) FProject->Host()->SetCursor(Cursor);
}

TFloatPoint TGR32_TransformGroupLayer::ViewportScale() const {
  TFloatPoint S{1, 1};
  if (Scaled() && LayerCollection()) S = LayerCollection()->GetViewportScale();
  // A zero axis counts as 1, so the divisions in MouseMove cannot divide by zero. At zoom 2, S is
  // (2, 2).
  if (S.X == 0) S.X = 1;
  if (S.Y == 0) S.Y = 1;
  return S;
}

void TGR32_TransformGroupLayer::Up() {
  // Index -1 means the frame is not in a list, and Down stops at 0.
  if (Index() >= 0) SetIndex(Index() + 1);
}

void TGR32_TransformGroupLayer::Down() {
  if (Index() > 0) SetIndex(Index() - 1);
}

// ---------------------------------------------------------------- hit test

void TGR32_TransformGroupLayer::PlaceCorners(const TGR32_CoreLayer& Member) {
  // The four frame handles are shared by all members, so each call overwrites them with this
  // member's corner points.
  auto& M = const_cast<TGR32_CoreLayer&>(Member);
  FTLCornerHandle.SetPoint(M.TLCornerHandle().Point());
  FTRCornerHandle.SetPoint(M.TRCornerHandle().Point());
  FBRCornerHandle.SetPoint(M.BRCornerHandle().Point());
  FBLCornerHandle.SetPoint(M.BLCornerHandle().Point());
}

TGR32_TransformGroupLayerDragState TGR32_TransformGroupLayer::GetDragState(int32_t X, int32_t Y) {
  const TFloatPoint P{float(X), float(Y)};
  // The first member that is hit decides the result. The cursor is set once per member tested, so
  // a miss on every member leaves crDefault.
  for (int I = 0; I < LayerCount(); ++I) {
    PlaceCorners(*Layers(I));
    const TFloatPoint TL = FTLCornerHandle.Point(), TR = FTRCornerHandle.Point(), BR = FBRCornerHandle.Point(),
                      BL = FBLCornerHandle.Point();
    TGR32_TransformGroupLayerDragState Result = tgldsNone;
    TCursor Cursor = crDefault;
    // Strictly inside the turned outline; unlike two triangles, this takes the exact centre.
    const int32_t S1 = PointSide(TL, TR, P), S2 = PointSide(TR, BR, P), S3 = PointSide(BR, BL, P),
                  S4 = PointSide(BL, TL, P);
    // All four edge tests must give the same non-zero value, whichever it is, so the test works
    // whichever way the corners run, as for a mirrored member.
    if (S1 != 0 && S1 == S2 && S2 == S3 && S3 == S4) {
      Result = tgldsMove;
      Cursor = FMoveHandle.Cursor();
    }
    const std::tuple<TGR32_TransformGroupLayerHandle, const TGR32_BitmapHandle*, TGR32_TransformGroupLayerDragState>
        Corners[] = {{tglhTLCorner, &FTLCornerHandle, tgldsSizeTL},
                     {tglhTRCorner, &FTRCornerHandle, tgldsSizeTR},
                     {tglhBRCorner, &FBRCornerHandle, tgldsSizeBR},
                     {tglhBLCorner, &FBLCornerHandle, tgldsSizeBL}};
    // Corners are tested after the interior and override a move hit. Where corners overlap, the
    // later one in the list wins.
    for (const auto& [Handle, Bitmap, State] : Corners)
      if (FHandles.Contains(Handle) && Bitmap->InHandle(X, Y)) {
        Result = State;
        Cursor = Bitmap->Cursor();
      }
    SetScreenCursor(Cursor);
    if (Result != tgldsNone) return Result;
  }
  return tgldsNone;
}

// Besides answering the hit test, GetDragState sets the screen cursor.
bool TGR32_TransformGroupLayer::DoHitTest(int32_t X, int32_t Y) { return Visible() && GetDragState(X, Y) != tgldsNone; }

// ---------------------------------------------------------------- mouse

void TGR32_TransformGroupLayer::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Visible()) {
    TLayerChangeScope Scope(*this);
    if (Button == TMouseButton::mbLeft) {
      // FDragState keeps a corner state too, but only a move hit starts a drag.
      FDragState = GetDragState(X, Y);
      // Corner hits show their cursors but start no drag.
      FIsDrag = FDragState == tgldsMove;
      if (FIsDrag) {
        // This is the last mouse position in control pixels. It is updated on every move, so each
        // move applies only the step since the one before.
        FMouseShift = TFloatPoint{float(X), float(Y)};
        for (int I = 0; I < LayerCount(); ++I) {
          TGR32_CoreLayer* M = Layers(I);
          M->SetSaveLocation(M->Location());
          M->SetSaveAngle(M->Angle());
          M->SetFastRebuild(true);
        }
      }
    }
  }
  TGR32_ToolLayer::MouseDown(Button, Shift, X, Y);
}

void TGR32_TransformGroupLayer::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (Visible()) {
    bool Locked = false;
    // One locked member blocks the whole group. The hint is shown and nothing moves, while the
    // drag itself stays set.
    for (int I = 0; I < LayerCount(); ++I) Locked = Locked || Layers(I)->Lock();
    if (Locked) {
      if (FProject && FProject->Host()) FProject->Host()->SetHint(LayersLockHint());
    } else if (FIsDrag) {
      TLayerChangeScope Scope(*this);
      const TFloatPoint S = ViewportScale();
      // Screen pixels become page pixels, so 10 pixels of mouse travel at zoom 2 moves the members
      // 5 page pixels.
      const float DX = (float(X) - FMouseShift.X) / S.X, DY = (float(Y) - FMouseShift.Y) / S.Y;
      if (FDragState == tgldsMove && FRefreshDrag && (DX != 0 || DY != 0)) {
        for (int I = 0; I < LayerCount(); ++I) {
          TGR32_CoreLayer* M = Layers(I);
          THistoryDisableScope NoHistory(M->History());
          // Each live step is made with history off. Only the release records the move.
          M->SetLocation(OffsetRect(M->Location(), DX, DY));
        }
      }
      FMouseShift = TFloatPoint{float(X), float(Y)};
    }
  }
  TGR32_ToolLayer::MouseMove(Shift, X, Y);
}

void TGR32_TransformGroupLayer::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Visible()) {
    TLayerChangeScope Scope(*this);
    // Any release ends the move with its commit, so that it cannot stay applied unrecorded.
    if (FIsDrag && LayerCount() > 0) {
      // The first member's history holds the single change scope. Without a history the final
      // moves go unrecorded.
      TGR32_History* History = Layers(0)->History();
      std::optional<THistoryChangeScope> Change;
      if (History) Change.emplace(*History);
      for (int I = 0; I < LayerCount(); ++I) {
        TGR32_CoreLayer* M = Layers(I);
        TFloatRect R;
        {
          // Each member takes its final location and is put back to its start with history off,
          // then sent to the final place with history on. The undo step therefore goes from start
          // to end in one change.
          THistoryDisableScope NoHistory(M->History());
          R = M->Location();
          if (FRefreshDrag) M->SetLocation(M->SaveLocation());
        }
        M->SetFastRebuild(false);
        M->SetLocation(R);
        // The committed location becomes the new baseline for the next cancel.
        M->SetSaveLocation(M->Location());
      }
      if (Change) Change->Commit();
    }
    // Any release while visible clears both states, even one that started no drag.
    FIsDrag = false;
    FDragState = tgldsNone;
  } else {
    // A hidden frame still rolls back a drag that was running.
    CancelWork();
  }
  TGR32_ToolLayer::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- keys

bool TGR32_TransformGroupLayer::KeyDown(int32_t Key, TShiftState Shift) {
  const std::optional<TFloatPoint> Step = TGR32_Nudge::KeyOffset(Key, Shift, ViewportScale());
  // Non-arrow keys return false so that other layers can handle them.
  if (!Step || !Visible() || LayerCount() == 0 || FIsDrag) return false;
  std::vector<TGR32_CoreLayer*> Members;
  for (int I = 0; I < LayerCount(); ++I) {
    // A locked member consumes the key, returning true with the hint, and nothing moves.
    if (Layers(I)->Lock()) {
      if (FProject && FProject->Host()) FProject->Host()->SetHint(LayersLockHint());
      return true;
    }
    Members.push_back(Layers(I));
  }
  std::optional<TProjectUpdateScope> Update;
  if (FProject) Update.emplace(*FProject);
  TLayerChangeScope Scope(*this);
  FNudge.Move(Members, TGR32_Nudge::BoundedOffset(Members, *Step), FProject ? FProject->HostNow() : std::nullopt);
  return true;
}

// ---------------------------------------------------------------- centre and align

TFloatRect TGR32_TransformGroupLayer::Union() const {
  constexpr float Big = std::numeric_limits<float>::max();
  // The union starts inverted so that the first member's bounds replace it. With no members it
  // stays inverted, which is why both callers check LayerCount first.
  TFloatRect U{Big, Big, -Big, -Big};
  for (int I = 0; I < LayerCount(); ++I) {
    TGR32_CoreLayer* M = Layers(I);
    M->UpdateHandles();
    const TFloatRect B = M->BoundSize();
    U.Left = std::min(U.Left, B.Left);
    U.Top = std::min(U.Top, B.Top);
    U.Right = std::max(U.Right, B.Right);
    U.Bottom = std::max(U.Bottom, B.Bottom);
  }
  return U;
}

template <typename F>
void TGR32_TransformGroupLayer::ChangeMembers(QStringView Key, F&& Change) {
  TLayerChangeScope Scope(*this);
  {
    // On a fault the history change is closed as not valid, which puts every member back.
    std::optional<THistoryChangeScope> History;
    // Layers(0) needs a member, and both callers return early when there are none.
    if (TGR32_History* H = Layers(0)->History()) History.emplace(*H);
    for (int I = 0; I < LayerCount(); ++I) Change(*Layers(I));
    if (History) History->Commit();
  }
  // The rebuild event is raised only after the history scope has closed, tagged with the
  // operation's key.
  if (FProject) FProject->RefreshEvent().Rebuild(Key.toString());
}

void TGR32_TransformGroupLayer::Centered(TGR32_TransformGroupLayerCenteredMode Mode) {
  using enum TGR32_TransformGroupLayerCenteredMode;
  if (LayerCount() == 0 || !FProject || !FProject->ActivePage()) return;
  const TGR32_CorePage& Page = *FProject->ActivePage();
  const TFloatRect U = Union();
  // Example: with a page 800 wide and a union from 100 to 300, the centre is 200, so DX is 200.
  const float DX = float(Page.Width()) / 2 - (U.Left + (U.Right - U.Left) / 2);
  const float DY = float(Page.Height()) / 2 - (U.Top + (U.Bottom - U.Top) / 2);
  // Any other mode moves nothing, but it still opens a history change and raises the rebuild
  // event.
  const TFloatPoint D = Mode == tglcmVertical     ? TFloatPoint{0, DY}
                        : Mode == tglcmHorizontal ? TFloatPoint{DX, 0}
                        : Mode == tglcmAbsolute   ? TFloatPoint{DX, DY}
                                                  : TFloatPoint{0, 0};
  ChangeMembers(KeyCentered, [&](TGR32_CoreLayer& M) { M.SetLocation(OffsetRect(M.Location(), D.X, D.Y)); });
}

void TGR32_TransformGroupLayer::Aligned(TGR32_TransformGroupLayerAlignedMode Mode) {
  using enum TGR32_TransformGroupLayerAlignedMode;
  if (LayerCount() == 0) return;
  const TFloatRect U = Union();
  float MinW = std::numeric_limits<float>::max(), MaxW = 0, MinH = std::numeric_limits<float>::max(), MaxH = 0;
  for (int I = 0; I < LayerCount(); ++I) {
    const TFloatRect L = Layers(I)->Location();
    // fabs makes mirrored locations count by their size only.
    const float W = std::fabs(L.Width()), H = std::fabs(L.Height());
    MinW = std::min(MinW, W);
    MaxW = std::max(MaxW, W);
    MinH = std::min(MinH, H);
    MaxH = std::max(MaxH, H);
  }
  // A new width or height about the member's own centre, keeping its mirroring.
  auto Width = [](TFloatRect L, float W) {
    // Example: a mirrored L from 300 to 100 has C = 200 and S = -1. For W = 50, Left becomes 225
    // and Right 175, so the mirroring is kept.
    const float C = L.Left + (L.Right - L.Left) / 2, S = L.Left > L.Right ? -1.0f : 1.0f;
    L.Left = C - S * W / 2;
    L.Right = C + S * W / 2;
    return L;
  };
  auto Height = [](TFloatRect L, float H) {
    const float C = L.Top + (L.Bottom - L.Top) / 2, S = L.Top > L.Bottom ? -1.0f : 1.0f;
    L.Top = C - S * H / 2;
    L.Bottom = C + S * H / 2;
    return L;
  };
  ChangeMembers(KeyAligned, [&](TGR32_CoreLayer& M) {
    // The union U was taken before any member moved. Each edge mode shifts a member until its own
    // turned bounds touch U's edge.
    M.UpdateHandles();
    const TFloatRect B = M.BoundSize(), L = M.Location();
    switch (Mode) {
      case tglamLeft:
        M.SetLocation(OffsetRect(L, U.Left - B.Left, 0));
        break;
      case tglamTop:
        M.SetLocation(OffsetRect(L, 0, U.Top - B.Top));
        break;
      case tglamRight:
        M.SetLocation(OffsetRect(L, U.Right - B.Right, 0));
        break;
      case tglamBottom:
        M.SetLocation(OffsetRect(L, 0, U.Bottom - B.Bottom));
        break;
      case tglamMinWidth:
        M.SetLocation(Width(L, MinW));
        break;
      case tglamMaxWidth:
        M.SetLocation(Width(L, MaxW));
        break;
      case tglamMinHeight:
        M.SetLocation(Height(L, MinH));
        break;
      case tglamMaxHeight:
        M.SetLocation(Height(L, MaxH));
        break;
      default:
        break;
    }
  });
}

// ---------------------------------------------------------------- painting

void TGR32_TransformGroupLayer::Paint(TBitmap32& Buffer) {
  if (Visible()) PaintHandle(Buffer);
}

void TGR32_TransformGroupLayer::PaintHandle(TBitmap32& Buffer) {
  FStipple.Apply(Buffer);
  // Unless the frame is cropped, clipping is lifted so that outlines and handles can draw beyond
  // the clip rectangle. It is restored at the end.
  const bool Widen = !FCropped && Buffer.Clipping();
  const TRect SavedClip = Buffer.ClipRect();
  if (Widen) Buffer.ResetClipRect();
  auto Line = [&](const TGR32_BitmapHandle& A, const TGR32_BitmapHandle& B) {
    Buffer.LineFSP(A.Point().X, A.Point().Y, B.Point().X, B.Point().Y);
  };
  auto Has = [&](TGR32_TransformGroupLayerHandle A, TGR32_TransformGroupLayerHandle B) {
    return FHandles.Contains(A) && FHandles.Contains(B);
  };
  for (int I = 0; I < LayerCount(); ++I) {
    const TGR32_CoreLayer& M = *Layers(I);
    const TFloatRect L = M.Location();
    // The flip flags let each handle bitmap mirror along with its member.
    const bool FlipX = L.Left > L.Right, FlipY = L.Top > L.Bottom;
    PlaceCorners(M);
    if (Has(tglhTLCorner, tglhTRCorner)) Line(FTLCornerHandle, FTRCornerHandle);
    if (Has(tglhTRCorner, tglhBRCorner)) Line(FTRCornerHandle, FBRCornerHandle);
    if (Has(tglhBRCorner, tglhBLCorner)) Line(FBRCornerHandle, FBLCornerHandle);
    if (Has(tglhBLCorner, tglhTLCorner)) Line(FBLCornerHandle, FTLCornerHandle);
    const std::pair<TGR32_TransformGroupLayerHandle, TGR32_BitmapHandle*> Corners[] = {
        {tglhTLCorner, &FTLCornerHandle},
        {tglhTRCorner, &FTRCornerHandle},
        {tglhBRCorner, &FBRCornerHandle},
        {tglhBLCorner, &FBLCornerHandle}};
    for (const auto& [Handle, Bitmap] : Corners)
      if (FHandles.Contains(Handle)) {
        // A locked member's handles are drawn disabled.
        Bitmap->SetEnabled(!M.Lock());
        Bitmap->Draw(Buffer, FlipX, FlipY, M.Angle());
      }
  }
  if (Widen) Buffer.SetClipRect(SavedClip);
}

// ---------------------------------------------------------------- settings

void TGR32_TransformGroupLayer::LoadSonTags(const TSonTag& Parent) {
  TLayerChangeScope Scope(*this);
  for (const TSonTag& Tag : Parent) {
    const QString& N = Tag.Name();
    if (N == CroppedTag)
      SetCropped(Tag.ValueBool());
    else if (N == HandlesTag)
      // Integers accept the "$" hexadecimal form; the set is one byte.
      SetHandles(TGR32_TransformGroupLayerHandles::FromBits(uint32_t(SonToColor(Tag.Value())) & 0xFFu));
    else if (N == RefreshDragTag)
      SetRefreshDrag(Tag.ValueBool());
    else
      LoadSonTagsUnknown(Tag);
  }
}

void TGR32_TransformGroupLayer::SaveSonTags(TSonTag& Parent) const {
  Parent.AddBool(CroppedTag.toString(), FCropped);
  // Only the low byte is written, so the full set is stored as 255.
  Parent.AddInt(HandlesTag.toString(), int64_t(FHandles.Bits() & 0xFFu));
  Parent.AddBool(RefreshDragTag.toString(), FRefreshDrag);
  SaveSonTagsUnknown(Parent);
}

// Both hooks are empty here, so unknown tags are dropped on load and nothing extra is saved.
void TGR32_TransformGroupLayer::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_TransformGroupLayer::SaveSonTagsUnknown(TSonTag&) const {}

}  // namespace mozaro
