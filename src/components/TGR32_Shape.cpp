/*
 * Implements the shape, which owns its builders and its polygon, records property and builder
 * changes in an optional history, places the outline into a target rectangle, and paints it with a
 * fill pattern and an outline band. Property setters go through the property table to the virtual
 * Change operations, which record, store and notify through OnRebuild. Builder switches record
 * builder numbers, never pointers: undo finds a parked builder with FindBuilder, and
 * CollectBuilders frees the ones no note names any more. Build fills FDrawed and FConture, which
 * Draw then reads. Load and save walk the son tag tree, with the fills' sub-trees placed between
 * table rows.
 */
#include "components/TGR32_Shape.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Gradient.h"
#include "components/ComponentFile.h"
#include "raster/EGR32_QvoException.h"
#include "raster/Rounding.h"
#include "raster/TAffineTransformation.h"
#include "raster/TBitmap32.h"
#include "raster/TLine32.h"
#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

/// Twice the signed area of a contour (y down: positive for a clockwise turn on screen).
double SignedArea2(const TArrayOfFloatPoint& P) {
  // Shoelace sum. Example: (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, which is positive;
  // on screen this path runs right and then down, a clockwise turn. An empty contour gives 0.
  double A = 0;
  for (size_t I = 0, N = P.size(); I < N; ++I) {
    const TFloatPoint& U = P[I];
    // The modulo joins the last point back to the first, closing the contour.
    const TFloatPoint& V = P[(I + 1) % N];
    A += double(U.X) * V.Y - double(V.X) * U.Y;
  }
  return A;
}

/// Any reasonable pixel count: a damaged rectangle must not ask for a gigantic pattern.
int32_t PatternSide(float V) {
  // The negated test also sends NaN to 1. Examples: 0.4 → 1, NaN → 1, 1e9 → 65536.
  if (!(V >= 1)) return 1;
  return std::min<int32_t>(Round(std::min(V, 65536.0f)), 65536);
}

template <std::size_t I>
const auto& Row() {
  return Properties::Row<TGR32_Shape, I>();
}

}  // namespace

// ---------------------------------------------------------------- construction

TGR32_Shape::TGR32_Shape(TGR32_History* History)
    : FHistory(History),
      // The fills share the shape's history, so that rolling back a change of the shape (the
      // shape dialog's Cancel) takes a gradient or texture chosen meanwhile back as well.
      FFillGradient(std::make_unique<TGR32_Gradient>(History)),
      FFillTexture(std::make_unique<TGR32_Bitmap>(History)) {
  // The table's fields have no initializers, so this is what gives them their values.
  Properties::SetDefaults(*this, PropertyTable());
  // A shape without a history gets no history name, and Record returns before using it.
  if (FHistory) FHistoryName = TGR32_History::GenName();
  // A change of either fill reaches the shape's single listener.
  FFillGradient->OnRebuild = [this](TGR32_Gradient&) { DoOnRebuild(); };
  FFillTexture->OnRebuild = [this](TGR32_Bitmap&) { DoOnRebuild(); };
}

TGR32_Shape::~TGR32_Shape() {
  // The history is told while the shape and its builders still exist.
  if (FHistory) FHistory->ForgetTarget(this);
  // The current pointer is cleared before the list that owns its builder is emptied.
  FBuilder = nullptr;
  FBuilders.clear();
}

void TGR32_Shape::Assign(const TGR32_Shape& Source) {
  if (&Source == this) return;
  auto Apply = [&] {
    if (const TGR32_ShapeBuilder* B = Source.Builder()) {
      // The builder is made for this shape so SetBuilder accepts it. Ref outlives the move of
      // ownership, and the values are copied only once the builder is current.
      std::unique_ptr<TGR32_ShapeBuilder> New = B->NewInstance(*this);
      TGR32_ShapeBuilder& Ref = *New;
      SetBuilder(std::move(New));
      Ref.Assign(*B);
    } else {
      // No builder: the polygon is the figure, so it travels along.
      if (FBuilder) SetBuilder(nullptr);
      // The copy comes after SetBuilder(nullptr), because switching to no builder restores the
      // kept polygon, which would otherwise overwrite these points.
      FPolygon.Points() = Source.FPolygon.Points();
      FPolygon.SetClosed(Source.FPolygon.Closed());
    }
    // The values pass through the setters, so inside the scope they are recorded as part of the
    // same change.
    Properties::AssignAll(Source, PropertyTable(), [this](const auto& R, auto V) { Properties::Set(*this, R, V); });
    FFillGradient->Assign(*Source.FFillGradient);
    FFillTexture->Assign(*Source.FFillTexture);
  };
  if (FHistory) {
    // Everything recorded between here and Commit forms one history change, so a single undo
    // reverses the whole assignment.
    THistoryChangeScope Change(*FHistory);
    Apply();
    Change.Commit();
  } else {
    Apply();
  }
  // One notification for the whole assignment.
  DoOnRebuild();
}

void TGR32_Shape::Clear() { FPolygon.Clear(); }

// ---------------------------------------------------------------- builders

void TGR32_Shape::SetBuilder(std::unique_ptr<TGR32_ShapeBuilder> Value) {
  // A builder always refers to the shape it was made for; one bound to another shape would notify
  // and rebuild the wrong shape.
  if (Value && &Value->Shape() != this) throw EGR32_QvoException("Bad builder for \"TGR32_Shape.SetBuilder\"");
  // Replacing no builder with no builder is not a change, so nothing is recorded.
  if (!Value && !FBuilder) return;
  ChangeBuilder(std::move(Value));
}

void TGR32_Shape::ChangeBuilder(std::unique_ptr<TGR32_ShapeBuilder> Value) {
  TGR32_ShapeBuilder* New = Value.get();
  // Serial numbers start at 1, leaving 0 to mean "no builder" in notes.
  if (New) New->FId = ++FBuilderSerial;
  // Recording may drop undone entries, and collecting their builders would free the new one,
  // which no stored note names yet: it joins the list only once the change is recorded.
  Record(BuilderValue, int64_t(New ? New->FId : 0), int64_t(FBuilder ? FBuilder->FId : 0));
  if (Value) FBuilders.push_back(std::move(Value));
  SwitchBuilder(New);
  // Without a history no note names anything, so the old builder is freed here. Example: holding
  // builder 1, setting builder 2 leaves the list as [1, 2], then 1 is dropped and BuilderCount
  // returns 1.
  CollectBuilders(nullptr);
  DoOnRebuild();
}

void TGR32_Shape::SwitchBuilder(TGR32_ShapeBuilder* Value) {
  TGR32_ShapeBuilder* Old = FBuilder;
  // Covers undo to the builder that is already current.
  if (Old == Value) return;
  // A free polygon's points live in the shared polygon, which the next builder overwrites:
  // keep them while it is away, so that undo brings the figure back too.
  if (!Old) {
    FKeptWithoutBuilder = FPolygon.Points();
    FHasKeptWithoutBuilder = true;
  } else {
    // A parked builder must not notify the shape any more.
    Old->OnRebuild = nullptr;
    // Only builders that keep the polygon as their own data save it; the parametric ones return
    // false and rebuild their contour on Build.
    if (Old->KeepsPolygon()) {
      Old->FKept = FPolygon.Points();
      Old->FHasKept = true;
    }
  }
  FBuilder = Value;
  if (!Value) {
    if (FHasKeptWithoutBuilder) FPolygon.Points() = FKeptWithoutBuilder;
  } else {
    Value->OnRebuild = [this](TGR32_ShapeBuilder&) { DoOnRebuild(); };
    // A builder that was parked with kept points gets them back.
    if (Value->KeepsPolygon() && Value->FHasKept) FPolygon.Points() = Value->FKept;
  }
}

TGR32_ShapeBuilder* TGR32_Shape::FindBuilder(int64_t Id) const {
  // A linear search. An id whose builder has been freed returns null.
  for (const auto& B : FBuilders)
    if (B->FId == Id) return B.get();
  return nullptr;
}

void TGR32_Shape::CollectBuilders(const TGR32_HistoryNote* Dropping) {
  // Nothing is parked: either the list is empty, or it holds only the current builder.
  if (FBuilders.size() <= 1 && (FBuilders.empty() || FBuilders.front().get() == FBuilder)) return;
  std::vector<int64_t> Named;
  const QString Name = HistoryValueName(FHistoryName, BuilderValue);
  auto Scan = [&](const TGR32_HistoryNote* Note) {
    // The note being destroyed no longer counts, so builders named only there become free.
    if (!Note || Note == Dropping) return;
    THistoryValue Redo, Undo;
    if (!Note->GetValue(Name, Redo, Undo)) return;
    // Both sides count: the redo side names a builder that a redo brings back, the undo side one
    // that an undo brings back.
    for (const THistoryValue* V : {&Redo, &Undo})
      if (const auto* Id = std::get_if<int64_t>(V)) Named.push_back(*Id);
  };
  if (FHistory) {
    for (int I = 0; I < FHistory->Count(); ++I) Scan(&FHistory->Notes(I));
    // The change still open counts too, so a builder it replaced is not freed before that change
    // is stored.
    Scan(FHistory->ChangingNote());
  }
  // Take the unreachable builders out first, then free them: a builder's destructor talks to
  // the history, which may call back into this shape.
  std::vector<std::unique_ptr<TGR32_ShapeBuilder>> Freed;
  for (auto It = FBuilders.begin(); It != FBuilders.end();) {
    // The current builder stays, even if no note names it.
    if (It->get() != FBuilder && std::find(Named.begin(), Named.end(), (*It)->FId) == Named.end()) {
      Freed.push_back(std::move(*It));
      It = FBuilders.erase(It);
    } else {
      ++It;
    }
  }
  Freed.clear();
}

// ---------------------------------------------------------------- setters

void TGR32_Shape::Record(QStringView Value, const THistoryValue& NewValue, const THistoryValue& OldValue) {
  // Without a history nothing is recorded; the value is still stored by the caller.
  if (!FHistory) return;
  FHistory->RecordValue(this, THistoryHandlerFor<TGR32_Shape>::Instance(), HistoryValueName(FHistoryName, Value),
                        NewValue, OldValue);
}

// The Set… calls go through the table row to the matching Change operation.
void TGR32_Shape::SetCoreAngle(float Value) { Properties::Set(*this, Row<0>(), Value); }
void TGR32_Shape::SetFillMode(TGR32_ShapeFillMode Value) { Properties::Set(*this, Row<1>(), Value); }
void TGR32_Shape::SetFillSolid(TColor32 Value) { Properties::Set(*this, Row<2>(), Value); }
void TGR32_Shape::SetContureEnable(bool Value) { Properties::Set(*this, Row<3>(), Value); }
void TGR32_Shape::SetContureType(TGR32_ShapeContureType Value) { Properties::Set(*this, Row<4>(), Value); }
void TGR32_Shape::SetContureLength(float Value) { Properties::Set(*this, Row<5>(), Value); }
void TGR32_Shape::SetContureColor(TColor32 Value) { Properties::Set(*this, Row<6>(), Value); }

template <typename V>
void TGR32_Shape::ChangeProperty(const TProperty<TGR32_Shape, V>& Row, V Value) {
  // Recording, storing and notifying run in this order for every table property.
  Properties::RecordAndStore(*this, FHistory, FHistoryName, Row, std::move(Value));
  DoOnRebuild();
}

void TGR32_Shape::ChangeCoreAngle(float Value) { ChangeProperty(Row<0>(), Value); }
void TGR32_Shape::ChangeFillMode(TGR32_ShapeFillMode Value) { ChangeProperty(Row<1>(), Value); }
void TGR32_Shape::ChangeFillSolid(TColor32 Value) { ChangeProperty(Row<2>(), Value); }
void TGR32_Shape::ChangeContureEnable(bool Value) { ChangeProperty(Row<3>(), Value); }
void TGR32_Shape::ChangeContureType(TGR32_ShapeContureType Value) { ChangeProperty(Row<4>(), Value); }
void TGR32_Shape::ChangeContureLength(float Value) { ChangeProperty(Row<5>(), Value); }
void TGR32_Shape::ChangeContureColor(TColor32 Value) { ChangeProperty(Row<6>(), Value); }

void TGR32_Shape::DoOnRebuild() {
  // While RebuildEnable is false, change notifications are dropped, not queued.
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

// ---------------------------------------------------------------- history

void TGR32_Shape::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  using enum TGR32_HistoryNoteMode;
  if (Mode == hnmDestroy) {
    // A note being freed only releases the builders that it alone named.
    CollectBuilders(&Note);
    return;
  }
  if (Mode != hnmUndo && Mode != hnmRedo) return;
  THistoryValue V;
  auto Read = [&](QStringView Value) { return Note.GetValue(HistoryValueName(FHistoryName, Value), V); };
  bool Found = false;
  if (Read(BuilderValue)) {
    // A value that is not an integer is ignored.
    if (const auto* Id = std::get_if<int64_t>(&V)) {
      TGR32_ShapeBuilder* B = *Id == 0 ? nullptr : FindBuilder(*Id);
      // Id 0 means no builder. An id whose builder is gone leaves the current builder in place.
      // SwitchBuilder records nothing, so undo and redo create no new entries.
      if (*Id == 0 || B) SwitchBuilder(B);
      Found = true;
    }
  }
  if (Properties::NoteHolds(PropertyTable(), Note, FHistoryName)) {
    Properties::ApplyNote(*this, PropertyTable(), Note, FHistoryName);
    Found = true;
  }
  // One notification, and only if the note held a value of this shape.
  if (Found) DoOnRebuild();
}

// ---------------------------------------------------------------- building

void TGR32_Shape::Build(TFloatRect Rect) {
  // The builder writes its contour into FPolygon first, so the placement below reads fresh points.
  if (FBuilder) FBuilder->Build(Rect);
  const double RW = double(Rect.Right) - Rect.Left;
  const double RH = double(Rect.Bottom) - Rect.Top;
  // Example: a 200 × 100 rectangle gives U = (200 + 200) / 100 = 4, so the default ContureLength
  // of 0.3 gives a band 1.2 pixels wide.
  const float U = float((std::fabs(RW) + 2 * std::fabs(RH)) / 100);
  const float C = FContureLength * U;

  // Both outputs are reset first, so an empty polygon leaves nothing from a previous Build to
  // draw.
  FConture = TPolygon32();
  FDrawed = TPolygon32();
  FDrawed.SetClosed(FPolygon.Closed());
  const TArrayOfArrayOfFixedPoint& Source = FPolygon.Points();
  // Only the first contour of the polygon is placed.
  if (Source.empty() || Source.front().empty()) return;

  std::vector<double> X, Y;
  X.reserve(Source.front().size());
  Y.reserve(Source.front().size());
  for (const TFixedPoint& P : Source.front()) {
    X.push_back(FixedToDouble(P.X));
    Y.push_back(FixedToDouble(P.Y));
  }
  auto Box = [&](double& L, double& T, double& R, double& B) {
    L = *std::min_element(X.begin(), X.end());
    R = *std::max_element(X.begin(), X.end());
    T = *std::min_element(Y.begin(), Y.end());
    B = *std::max_element(Y.begin(), Y.end());
  };
  double BL, BT, BR, BB;
  Box(BL, BT, BR, BB);
  const bool Finite = std::isfinite(RW) && std::isfinite(RH);
  // A degenerate box or rectangle skips the stretch; the points keep their size and are only
  // centred and turned.
  if (Finite && BR - BL > 0 && BB - BT > 0 && RW != 0 && RH != 0) {
    // Stretch the box onto the rectangle's size; a reversed side mirrors.
    const double SX = RW / (BR - BL);
    const double SY = RH / (BB - BT);
    const bool FlipX = RW < 0;
    const bool FlipY = RH < 0;
    for (size_t I = 0; I < X.size(); ++I) {
      // Example: box X 0..99 and RW = −200 give SX = −200 / 99; X = 0 maps to 200 and X = 99 maps
      // to 0, so the figure is mirrored into 0..200.
      X[I] = SX * (X[I] - BL) + (FlipX ? -RW : 0);
      Y[I] = SY * (Y[I] - BT) + (FlipY ? -RH : 0);
    }
    // One mirror turns the contour's direction; turning it back keeps the band on its side.
    if (FlipX != FlipY) {
      // Reversing from the second point keeps the start point where it is and reverses the
      // direction of travel.
      std::reverse(X.begin() + 1, X.end());
      std::reverse(Y.begin() + 1, Y.end());
    }
    // The box is measured again, because the centring below uses the stretched points.
    Box(BL, BT, BR, BB);
  }
  TAffineTransformation T;
  // The figure is centred on the origin, turned, then moved to the rectangle's centre. Example:
  // Left 10, Right −90 puts the centre at x = −90 + 50 = −40. A non-finite rectangle leaves the
  // figure about the origin.
  T.Translate(-(BL + BR) / 2, -(BT + BB) / 2);
  T.Rotate(FCoreAngle);
  if (Finite)
    T.Translate(std::min<double>(Rect.Left, Rect.Right) + std::fabs(RW) / 2,
                std::min<double>(Rect.Top, Rect.Bottom) + std::fabs(RH) / 2);
  for (size_t I = 0; I < X.size(); ++I) {
    double OX, OY;
    T.Transform(X[I], Y[I], OX, OY);
    FDrawed.Add(FixedPoint(OX, OY));
  }

  // The band needs a positive, finite width; NaN fails both tests.
  if (FContureEnable && C > 0 && std::isfinite(C)) BuildConture(C);
}

void TGR32_Shape::BuildConture(float C) {
  // Build calls this only after placing at least one point, so the first contour exists.
  const TArrayOfFixedPoint& Outline = FDrawed.Points().front();
  auto AddContours = [&](const TPolygon32& P) {
    for (const TArrayOfFixedPoint& Contour : P.Points()) {
      if (Contour.empty()) continue;
      // A new contour is started only if the last one already has points, so no empty contours are
      // left between bands.
      if (!FConture.Points().back().empty()) FConture.NewLine();
      FConture.AddPoints(Contour);
    }
  };
  switch (FContureType) {
    case TGR32_ShapeContureType::sctSolid:
      // Under the even-odd fill, the grown outline together with the outline itself fills a ring
      // of width C.
      AddContours(FDrawed.Grow(C, 1));
      AddContours(FDrawed);
      break;
    case TGR32_ShapeContureType::sctDouble:
      // Four outlines at distances C, 2C/3, C/3 and 0 fill, under even-odd, the outer and inner
      // thirds. Example: C = 3 fills 2–3 and 0–1 and leaves the gap 1–2 empty.
      AddContours(FDrawed.Grow(C, 1));
      AddContours(FDrawed.Grow(C / 3, 1));
      AddContours(FDrawed.Grow(2 * C / 3, 1));
      AddContours(FDrawed);
      break;
    case TGR32_ShapeContureType::sctDashed: {
      TArrayOfFloatPoint Points;
      Points.reserve(Outline.size());
      for (const TFixedPoint& P : Outline) Points.push_back(FloatPoint(P));
      // The strips go outward, like the other bands: to the left of the direction of travel
      // on a contour that turns clockwise on screen, to the right otherwise.
      const float Side = SignedArea2(Points) > 0 ? -C : C;
      // Dashes and gaps are each as long as the band is wide.
      const float Pattern[2] = {C, C};
      for (const TArrayOfFloatPoint& Dash : DashPolyline(Points, true, Pattern)) {
        // The mitre may reach at most C · 0.01 beyond the strip's width, else the corner is
        // bevelled.
        const TArrayOfFloatPoint Strip = OffsetStrip(Dash, Side, 1.01f);
        // A dash that yields no strip is skipped and leaves no empty contour.
        if (Strip.empty()) continue;
        if (!FConture.Points().back().empty()) FConture.NewLine();
        for (const TFloatPoint& P : Strip) FConture.Add(P);
      }
      break;
    }
    // An unknown band type builds no band.
    default:
      break;
  }
}

// ---------------------------------------------------------------- drawing

TPoint ShapeTextureTileSize(TPoint TextureSize, float W, float H, float Scale) {
  // A texture with no pixels gives a 0 × 0 tile.
  if (TextureSize.X <= 0 || TextureSize.Y <= 0) return TPoint{0, 0};
  // The same ratio for both orientations, as shapes have always been drawn.
  const float R = float(TextureSize.Y) / float(TextureSize.X);
  int32_t TW, TH;
  if (W >= H) {
    // Example: a 200 × 100 texture (R = 0.5) in a 400 × 200 figure at Scale 30 gives TH =
    // round(60) = 60 and TW = round(0.5 · 60) = 30.
    TH = PatternSide(float(Round(Scale * H / 100)));
    TW = PatternSide(float(Round(R * TH)));
  } else {
    TW = PatternSide(float(Round(Scale * W / 100)));
    TH = PatternSide(float(Round(R * TW)));
  }
  return TPoint{TW, TH};
}

void TGR32_Shape::FillPattern(TBitmap32& Pattern, const TBitmap32& Buffer, TFloatRect Rect) {
  const float W = std::fabs(Rect.Width());
  const float H = std::fabs(Rect.Height());
  auto Solid = [&] {
    // The solid fill is an 8 × 8 tile of one colour; tiling makes its size irrelevant.
    Pattern.SetSize(8, 8);
    Pattern.Clear(FFillSolid);
  };
  switch (FFillMode) {
    case TGR32_ShapeFillMode::sfmGradient: {
      const TRect R = RoundRect(NormalizedRect(Rect));
      // An empty rectangle, or one over 65536 pixels on a side, falls back to the solid fill
      // instead of rendering a gradient bitmap.
      if (R.IsEmpty() || W > 65536 || H > 65536) return Solid();
      TBitmap32 G(R.Width(), R.Height());
      FFillGradient->Draw(G, G.BoundsRect());
      // The pattern is tiled from the buffer's origin: shift it cyclically so that its first
      // tile starts at the rectangle's corner wherever that lies.
      Pattern.SetSize(G.Width(), G.Height());
      const int32_t GW = G.Width(), GH = G.Height();
      // Example: R.Left = −5 and GW = 100 give OX = 95. Buffer x = −5 tiles to pattern x 95, which
      // reads gradient column 0, so the gradient starts at the rectangle's corner.
      const int32_t OX = ((R.Left % GW) + GW) % GW;
      const int32_t OY = ((R.Top % GH) + GH) % GH;
      for (int32_t Y = 0; Y < GH; ++Y) {
        // Adding GH before the second modulo keeps a negative remainder inside the row range.
        const TColor32* Src = G.ScanLine(((Y - OY) % GH + GH) % GH);
        TColor32* Dst = Pattern.ScanLine(Y);
        for (int32_t X = 0; X < GW; ++X) Dst[X] = Src[((X - OX) % GW + GW) % GW];
      }
      return;
    }
    case TGR32_ShapeFillMode::sfmTexture: {
      // Read into a scratch bitmap, released after the pattern is made: drawing leaves the
      // texture (and the history it records into) alone.
      TGR32_Bitmap T;
      auto UseBufferResampler = [&] {
        // The overload is chosen by the buffer's actual type.
        if (const auto* B = dynamic_cast<const TGR32_Bitmap*>(&Buffer))
          T.ApplyResampler(*B);
        else
          T.ApplyResampler(Buffer);
      };
      UseBufferResampler();
      if (!FFillTexture->Name().isEmpty()) {
        // The file is read for the figure's clamped size. Its result is ignored; the emptiness
        // check below falls back to the solid fill.
        static_cast<void>(T.LoadImageEn(FFillTexture->Name(), TPoint{PatternSide(W), PatternSide(H)}));
      } else if (!FFillTexture->Empty()) {
        T.TBitmap32::Assign(*FFillTexture);  // takes the source's resampler: the buffer's again
        UseBufferResampler();
      }
      // A texture with neither a name nor pixels is drawn as the solid colour.
      if (T.Empty()) {
        Solid();
      } else {
        const TPoint Tile = ShapeTextureTileSize(TPoint{T.Width(), T.Height()}, W, H, FFillTextureScale);
        Pattern.SetSize(Tile.X, Tile.Y);
        // The tile is cleared to zero before the texture is drawn into it.
        Pattern.Clear(0);
        T.DrawTo(Pattern, Pattern.BoundsRect());
      }
      return;
    }
    // An unknown fill mode falls here and fills like sfmSolid.
    case TGR32_ShapeFillMode::sfmSolid:
    default:
      return Solid();
  }
}

void TGR32_Shape::Draw(TBitmap32& Buffer, TFloatRect Rect) {
  // An empty buffer is left untouched, and no pattern is made.
  if (Buffer.Empty()) return;
  // Only a closed outline with points is filled; the pattern is made afresh on each Draw.
  if (FDrawed.Closed() && FDrawed.PointCount() > 0) {
    TBitmap32 Pattern;
    FillPattern(Pattern, Buffer, Rect);
    FDrawed.SetFillMode(TPolyFillMode::pfAlternate);
    FDrawed.DrawFill(Buffer, Pattern);
  }
  // The band is drawn after the fill, so it lies on top of it.
  if (FContureEnable && FConture.PointCount() > 0) {
    FConture.SetFillMode(TPolyFillMode::pfAlternate);
    FConture.DrawFill(Buffer, FContureColor);
  }
}

// ---------------------------------------------------------------- persistence

void TGR32_Shape::LoadSonTags(const TSonTag& Parent) {
  // Table values pass through the setters, so inside LoadSon's scope they are recorded.
  const auto Set = [this](const auto& R, auto V) { Properties::Set(*this, R, V); };
  for (const TSonTag& Tag : Parent) {
    const QString& N = Tag.Name();
    // Each child of a known class replaces the builder, so the last one wins.
    if (N == BuilderTag) {
      for (const TSonTag& Child : Tag) {
        // A class this program does not know is skipped: the shape keeps its builder.
        const TGR32_ShapeBuilderClass* Class = FindShapeBuilderClass(Child.Name());
        if (!Class) continue;
        std::unique_ptr<TGR32_ShapeBuilder> B = Class->Create(*this);
        TGR32_ShapeBuilder& Ref = *B;
        SetBuilder(std::move(B));
        // Ref stays valid after ownership moves into the shape. The builder loads its tags once it
        // is current, so its own setters record into the same change.
        Ref.LoadSonTags(Child);
      }
    } else if (N == FillGradientTag) {
      FFillGradient->LoadSonTags(Tag);
    } else if (N == FillTextureTag) {
      FFillTexture->LoadSonTags(Tag);
    } else if (!Properties::LoadTag(PropertyTable(), Tag, Set)) {
      LoadSonTagsUnknown(Tag);
    }
  }
  // One notification after all tags have been applied.
  DoOnRebuild();
}

void TGR32_Shape::SaveSonTags(TSonTag& Parent) const {
  // The Builder tag is always written, left empty when there is neither a builder nor points.
  TSonTag& B = Parent.Add(BuilderTag.toString(), QString());
  if (FBuilder) {
    // The class name becomes the child's tag name, which FindShapeBuilderClass looks up when the
    // file is loaded.
    FBuilder->SaveSonTags(
        B.CreateTag(QString::fromUtf8(FBuilder->ClassName().data(), qsizetype(FBuilder->ClassName().size()))));
  } else if (FPolygon.PointCount() > 0) {
    // The figure drawn without a builder is the polygon itself; write it as a free polygon.
    TGR32_ShapeBuilder::SavePoints(
        FPolygon, B.CreateTag(QString::fromUtf8(TGR32_ShapeBuilder::StaticClassName.data(),
                                                qsizetype(TGR32_ShapeBuilder::StaticClassName.size()))));
  }
  const auto Save = [&](const auto& R) { Properties::SaveTag(*this, R, Parent); };
  constexpr auto Rows = PropertyTable();
  // CoreAngle, FillMode and FillSolid are written first, then the two fill sub-trees, then the
  // remaining rows, matching the header's tag order.
  Properties::ForEachIn<0, RowsBeforeFills>(Rows, Save);
  FFillGradient->SaveSonTags(Parent.Add(FillGradientTag.toString(), QString()));
  FFillTexture->SaveSonTags(Parent.Add(FillTextureTag.toString(), QString()));
  Properties::ForEachIn<RowsBeforeFills, std::tuple_size_v<decltype(Rows)>>(Rows, Save);
  SaveSonTagsUnknown(Parent);
}

void TGR32_Shape::LoadSonTagsUnknown(const TSonTag& /*Tag*/) {}
void TGR32_Shape::SaveSonTagsUnknown(TSonTag& /*Parent*/) const {}

bool TGR32_Shape::LoadSon(const QString& FileName) {
  TSonTag Root;
  // A failed read returns before any change is made.
  if (!ReadComponentFile<TGR32_Shape>(FileName, FileRoot, Root)) return false;
  if (FHistory) {
    // A whole file is loaded as one history change, so a single undo reverses it.
    THistoryChangeScope Change(*FHistory);
    LoadSonTags(Root);
    Change.Commit();
  } else {
    LoadSonTags(Root);
  }
  return true;
}

bool TGR32_Shape::SaveSon(const QString& FileName) const {
  TSonTag Root(FileRoot.toString());
  SaveSonTags(Root);
  return WriteComponentFile(FileName, Root);
}

// Only the texture can name a file that the shape uses.
void TGR32_Shape::GetUsesFile(QStringList& List) const { FFillTexture->GetUsesFile(List); }

}  // namespace mozaro
