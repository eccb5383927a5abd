/*
 * Lays out a grid of photo rectangles on a page and builds, decorates, shuffles and copies the
 * collage's layers on the project's active page. Margins, gaps and the centre size are fractions
 * of the page size; CollageGridLayout turns them into rectangles, and CollageGridBuild adds one
 * picture layer per rectangle, cycling through the file list. CollageGridFill runs clearing,
 * building and an optional shuffle inside one history change, and CollageCopyLayers copies another
 * page's live layers with locations scaled to the active page. The operations on a project do
 * nothing without an active page.
 */
#include "generate/CollageGenerate.h"

#include <algorithm>
#include <exception>

#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "history/THistoryDisableScope.h"
#include "generate/TCollageRandom.h"

namespace mozaro {

namespace {

/// The lengths of the grid on one page, in page pixels.
struct TGridSizes {
  // Page width and height in pixels, the scale for the fractional settings.
  double W, H;
  double Ml, Mr, Mt, Mb;
  double Ox, Oy;
  double A, B;  // usable width and height inside the margins
};

// Left and right margins and the horizontal gap scale by page width, the rest by height: a
// 1000-pixel-wide page with left margin 0.05 gives Ml = 50.
TGridSizes ComputeSizes(TPoint PageSize, const TGR32_CollageGridGenerate& Grid) {
  TGridSizes S{};
  S.W = PageSize.X;
  S.H = PageSize.Y;
  S.Ml = double(Grid.Page.Margin.Left) * S.W;
  S.Mr = double(Grid.Page.Margin.Right) * S.W;
  S.Mt = double(Grid.Page.Margin.Top) * S.H;
  S.Mb = double(Grid.Page.Margin.Bottom) * S.H;
  S.Ox = double(Grid.Layer.Offset.X) * S.W;
  S.Oy = double(Grid.Layer.Offset.Y) * S.H;
  S.A = S.W - (S.Ml + S.Mr);
  S.B = S.H - (S.Mt + S.Mb);
  return S;
}

// Both axes must hold 1 … CollageGridMaxCount cells.
bool CountsValid(TPoint Count) {
  return Count.X >= 1 && Count.Y >= 1 && Count.X <= CollageGridMaxCount && Count.Y <= CollageGridMaxCount;
}

/// The live content layers of the active page, bottom first.
std::vector<TGR32_CoreLayer*> LiveLayers(TGR32_CorePage& Page) {
  std::vector<TGR32_CoreLayer*> Result;
  for (TCustomLayer* Layer : Page.Layers()) {
    // Non-core layers are skipped; deleted ones stay in the page's list and are filtered out here.
    auto* Core = dynamic_cast<TGR32_CoreLayer*>(Layer);
    if (Core && !Core->Deleted()) Result.push_back(Core);
  }
  return Result;
}

// Enable is copied too, so a disabled effect switches an existing shadow off.
void ApplyShadow(TGR32_SoftShadow& Shadow, const TGR32_CollageEffect::TShadow& Value) {
  Shadow.SetEnable(Value.Enable);
  Shadow.SetAngle(Value.Angle);
  Shadow.SetLength(Value.Length);
  Shadow.SetSmooth(Value.Smooth);
  Shadow.SetColor(Value.Color);
}

}  // namespace

TGR32_CollageEffect CollageEffectDefault() {
  TGR32_CollageEffect E;
  E.Conture = {false, TRect{5, 5, 5, 5}, 0xFFFFFFFFu};
  E.Shadow = {false, -45, 0.5f, 2, 0xFF000000u};
  return E;
}

// ---------------------------------------------------------------- geometry

bool CollageGridCenterActive(const TGR32_CollageGridGenerate& Grid) {
  // A centre needs it enabled and at least four cells along either axis.
  return Grid.Layer.Center.Enable && (Grid.Layer.Count.X >= 4 || Grid.Layer.Count.Y >= 4);
}

bool CollageRectMeet(const TFloatRect& A, const TFloatRect& B) {
  // Closed intervals: rectangles that only share an edge count as meeting.
  return std::min(A.Right, B.Right) >= std::max(A.Left, B.Left) &&
         std::max(A.Top, B.Top) <= std::min(A.Bottom, B.Bottom);
}

std::vector<TFloatRect> CollageGridLayout(TPoint PageSize, const TGR32_CollageGridGenerate& Grid) {
  std::vector<TFloatRect> Result;
  const TPoint Count = Grid.Layer.Count;
  // Invalid counts or an empty page give no rectangles.
  if (!CountsValid(Count) || PageSize.X <= 0 || PageSize.Y <= 0) return Result;
  const TGridSizes S = ComputeSizes(PageSize, Grid);
  // Cell pitch: the gap before the first column is part of the first pitch, so every gap
  // (outer ones included) equals Ox and every photo is Px - Ox wide.
  const double Px = (S.A - S.Ox) / Count.X;
  // With A = 900, Ox = 20 and four columns, Px = 220: photos 200 wide start at Ml + 20, Ml + 240,
  // … and the last ends at Ml + 880, leaving a final gap of 20. The negated tests that follow also
  // reject NaN pitches.
  const double Py = (S.B - S.Oy) / Count.Y;
  // Margins and gaps that eat the page would give mirrored (negative) cells.
  if (!(Px - S.Ox > 0) || !(Py - S.Oy > 0)) return Result;

  bool Center = CollageGridCenterActive(Grid);
  TFloatRect CenterRect;
  if (Center) {
    const double Cw = double(Grid.Layer.Center.Size.X) * S.W;
    const double Ch = double(Grid.Layer.Center.Size.Y) * S.H;
    // The centre is centred in the area inside the margins; gaps play no part.
    const double Left = S.A * 0.5 + S.Ml - Cw * 0.5;
    const double Top = S.B * 0.5 + S.Mt - Ch * 0.5;
    CenterRect = TFloatRect{float(Left), float(Top), float(Left + Cw), float(Top + Ch)};
    // A non-positive centre size cancels it; an accepted centre is the first rectangle of the
    // result.
    Center = Cw > 0 && Ch > 0;
    if (Center) Result.push_back(CenterRect);
  }
  Result.reserve(Result.size() + size_t(Count.X) * size_t(Count.Y));
  for (int32_t R = 0; R < Count.Y; ++R) {
    for (int32_t C = 0; C < Count.X; ++C) {
      const double Left = C * Px + S.Ml + S.Ox;
      const double Top = R * Py + S.Mt + S.Oy;
      const TFloatRect Cell{float(Left), float(Top), float(Left + Px - S.Ox), float(Top + Py - S.Oy)};
      // Cells touching the centre are dropped, so fewer than Count.X · Count.Y cells remain.
      if (Center && CollageRectMeet(Cell, CenterRect)) continue;
      Result.push_back(Cell);
    }
  }
  return Result;
}

void CollageGridCenterSize(TPoint PageSize, TGR32_CollageGridGenerate& Grid) {
  const TPoint Count = Grid.Layer.Count;
  // Needs at least four cells along both axes; otherwise Grid is left unchanged.
  if (Count.X <= 3 || Count.Y <= 3 || PageSize.X <= 0 || PageSize.Y <= 0) return;
  const TGridSizes S = ComputeSizes(PageSize, Grid);
  // This pitch adds the gap where the build's subtracts it: for four cells the result is
  // exactly the inner block, and with a gap it always leaves the outer ring free.
  const double Qx = (S.A + S.Ox) / Count.X;
  const double Qy = (S.B + S.Oy) / Count.Y;
  // With A = 900, Ox = 20 and four columns, Qx = 230 and the width is 420 pixels over W; centred,
  // it spans Ml + 240 … Ml + 660, exactly the layout's columns 1 and 2.
  Grid.Layer.Center.Size.X = float((S.A - 2 * Qx - S.Ox) / S.W);
  Grid.Layer.Center.Size.Y = float((S.B - 2 * Qy - S.Oy) / S.H);
}

// ---------------------------------------------------------------- operations

QString CollageFileByIndex(int32_t Index, const QStringList& Files) {
  if (Files.isEmpty() || Index < 0) return {};
  // Files repeat: index 5 over three files gives the third.
  return Files.at(Index % Files.size());
}

// Only enabled parts are set, so a new layer keeps its own defaults for the rest.
void CollageEffectApplyNew(TGR32_PictureLayer& Layer, const TGR32_CollageEffect& Effect) {
  if (Effect.Conture.Enable) {
    Layer.SetContureEnable(true);
    Layer.SetContureSize(Effect.Conture.Size);
    Layer.SetContureColor(Effect.Conture.Color);
  }
  if (Effect.Shadow.Enable) ApplyShadow(Layer.Shadow(), Effect.Shadow);
}

// Returns the number of layers fully set up, in layout order, centre first.
int32_t CollageGridBuild(TGR32_CoreProject& Project, const QStringList& Files, const TGR32_CollageGridGenerate& Grid,
                         const TGR32_CollageEffect& Effect, const TCollageProgress& Progress) {
  TGR32_CorePage* Page = Project.ActivePage();
  if (!Page) return 0;
  const std::vector<TFloatRect> Rects = CollageGridLayout(TPoint{Page->Width(), Page->Height()}, Grid);
  const auto Total = int32_t(Rects.size());
  TProjectUpdateScope Update(Project);
  int32_t N = 0;
  for (const TFloatRect& Rect : Rects) {
    try {
      auto& Layer = Page->Layers().Add<TGR32_PictureLayer>();
      CollageEffectApplyNew(Layer, Effect);
      const QString File = CollageFileByIndex(N, Files);
      // SetName is skipped when CollageFileByIndex gives an empty string, as it does with no
      // files.
      if (!File.isEmpty()) Layer.Picture().SetName(File);
      Layer.SetLocation(Rect);
    } catch (const std::exception&) {
      // A photo that cannot be set up ends the build; the ones made so far stay.
      break;
    }
    ++N;
    // Total is the layout size, so after a break the last report stays below it.
    if (Progress) Progress(N, Total);
  }
  return N;
}

void CollageGridCenterSize(TGR32_CoreProject& Project, TGR32_CollageGridGenerate& Grid) {
  if (const TGR32_CorePage* Page = Project.ActivePage())
    CollageGridCenterSize(TPoint{Page->Width(), Page->Height()}, Grid);
}

// Sets conture on picture layers and shadow on every live layer, copying Enable either way so a
// disabled effect turns them off.
void CollageEffectApply(TGR32_CoreProject& Project, const TGR32_CollageEffect& Effect) {
  TGR32_CorePage* Page = Project.ActivePage();
  if (!Page) return;
  TProjectUpdateScope Update(Project);
  for (TGR32_CoreLayer* Layer : LiveLayers(*Page)) {
    if (auto* Picture = dynamic_cast<TGR32_PictureLayer*>(Layer)) {
      Picture->SetContureEnable(Effect.Conture.Enable);
      Picture->SetContureSize(Effect.Conture.Size);
      Picture->SetContureColor(Effect.Conture.Color);
    }
    ApplyShadow(Layer->Shadow(), Effect.Shadow);
  }
}

void CollageShuffle(TGR32_CoreProject& Project, TCollageRandom& Random) {
  TGR32_CorePage* Page = Project.ActivePage();
  if (!Page) return;
  const std::vector<TGR32_CoreLayer*> Layers = LiveLayers(*Page);
  const auto N = int32_t(Layers.size());
  TProjectUpdateScope Update(Project);
  for (int32_t I = 0; I < N; ++I) {
    // Drawn from 0 … n-2: the last layer moves only on its own turn.
    const int32_t R = Random.Below(N - 1);
    TGR32_CoreLayer* A = Layers[size_t(I)];
    TGR32_CoreLayer* B = Layers[size_t(R)];
    if (A == B || A->Lock() || B->Lock()) continue;
    const TFloatRect Old = A->Location();
    A->SetLocation(B->Location());
    B->SetLocation(Old);
  }
}

void CollageShuffle(TGR32_CoreProject& Project, uint32_t Seed) {
  TCollageRandom Random(Seed);
  CollageShuffle(Project, Random);
}

// ---------------------------------------------------------------- one undoable fill

int32_t CollageGridFill(TGR32_CoreProject& Project, const QStringList& Files, const TGR32_CollageGridGenerate& Grid,
                        const TGR32_CollageEffect& Effect, const TCollageFillOptions& Options) {
  TGR32_CorePage* Page = Project.ActivePage();
  if (!Page) return 0;
  TProjectUpdateScope Update(Project);
  // Clearing, building and shuffling are recorded as one change, committed only after all three.
  THistoryChangeScope Change(Project.History());
  // Deleted layers drop out of LiveLayers, so a later shuffle sees the new layers and, without
  // ClearPage, the kept ones.
  if (Options.ClearPage)
    for (TGR32_CoreLayer* Layer : LiveLayers(*Page)) Layer->Delete();
  const int32_t N = CollageGridBuild(Project, Files, Grid, Effect, Options.Progress);
  // Shuffles every live layer of the page, not only those just built.
  if (Options.ShuffleSeed) CollageShuffle(Project, *Options.ShuffleSeed);
  Change.Commit();
  return N;
}

TFloatRect CollageScaleLocation(const TFloatRect& Location, TPoint SourceSize, TPoint TargetSize) {
  // A non-positive size leaves the location as it is; otherwise going from 1000 × 500 to 2000 ×
  // 1000 doubles every edge.
  if (SourceSize.X <= 0 || SourceSize.Y <= 0 || TargetSize.X <= 0 || TargetSize.Y <= 0) return Location;
  const float Sx = float(TargetSize.X) / float(SourceSize.X), Sy = float(TargetSize.Y) / float(SourceSize.Y);
  return TFloatRect{Location.Left * Sx, Location.Top * Sy, Location.Right * Sx, Location.Bottom * Sy};
}

int32_t CollageCopyLayers(TGR32_CoreProject& Project, TGR32_CorePage& Source, const TCollageCopyOptions& Options) {
  TGR32_CorePage* Page = Project.ActivePage();
  // No active page, or copying a page onto itself, copies nothing.
  if (!Page || Page == &Source) return 0;
  const std::vector<TGR32_CoreLayer*> Copies = LiveLayers(Source);
  const std::vector<TGR32_CoreLayer*> Previous = Options.ClearPage ? LiveLayers(*Page) : std::vector<TGR32_CoreLayer*>{};
  // Progress counts deletions and copies together.
  const int32_t Total = int32_t(Previous.size() + Copies.size());
  int32_t Done = 0;
  auto Report = [&] {
    if (Options.Progress) Options.Progress(++Done, Total);
  };
  const TPoint From{Source.Width(), Source.Height()}, To{Page->Width(), Page->Height()};
  TProjectUpdateScope Update(Project);
  // Reverted on the way out unless committed: an exception takes every step of the copy back.
  THistoryChangeScope Change(Project.History());
  for (TGR32_CoreLayer* Layer : Previous) {
    Layer->Delete();
    Report();
  }
  int32_t Copied = 0;
  for (TGR32_CoreLayer* Original : Copies) {
    const std::string_view Class = Original->ClassName();
    // The copy is created by class name; a class the layer list cannot make gives null and is
    // skipped without a report.
    auto* Copy = dynamic_cast<TGR32_CoreLayer*>(Page->Layers().CreateLayer(QString::fromUtf8(Class.data(), qsizetype(Class.size()))));
    if (!Copy) continue;
    {
      // The creation is the recorded step; the copy's properties come with it.
      const THistoryDisableScope NoHistory(&Project.History());
      Copy->Assign(*Original);
      // A locked original's copy is placed before its lock goes on.
      const bool Locked = Copy->Lock();
      if (Locked) Copy->SetLock(false);
      Copy->SetLocation(CollageScaleLocation(Original->Location(), From, To));
      if (Locked) Copy->SetLock(true);
    }
    ++Copied;
    Report();
  }
  Change.Commit();
  return Copied;
}

}  // namespace mozaro
