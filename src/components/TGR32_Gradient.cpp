/*
 * Turns the colour stops into a picture. ColorTable samples the stops with ColorAt into 256
 * entries, applying Shift and Reverse. FillPattern lays that table out as a small fixed-size
 * pattern for the style. Draw either stretches the pattern straight onto the target or first turns
 * it into an intermediate bitmap. Each setter normalises its value and goes through a Change
 * method, which records the old and new values in the attached history and then calls DoOnRebuild.
 * HistoryApply writes the values of an undo or redo note straight into the fields. Gradient files
 * are read and written as SON tag trees, and loading applies the tags as one history change.
 */
#include "components/TGR32_Gradient.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "components/ComponentFile.h"
#include "raster/Rounding.h"
#include "raster/TAffineTransformation.h"
#include "raster/TResampler.h"
#include "raster/TTransformation.h"
#include "raster/Transform.h"
#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

using enum TGR32_GradientStyle;

// ---------------------------------------------------------------- history values

// The history records values, not arrays, so the stops travel as one text: eight upper-case
// hex digits per stop, separated by blanks. Lossless and order-preserving.
QString ColorsToHistory(const std::vector<TColor32>& Colors) {
  // An empty list gives an empty text. A stop such as 0xFF is padded to "000000FF", so each part
  // is exactly eight digits.
  QStringList Parts;
  Parts.reserve(qsizetype(Colors.size()));
  for (const TColor32 C : Colors) Parts.append(QString::number(C, 16).toUpper().rightJustified(8, u'0'));
  return Parts.join(u' ');
}

std::vector<TColor32> HistoryToColors(const QString& Text) {
  std::vector<TColor32> Colors;
  // A part that is not valid hex is dropped without notice, so malformed text yields fewer stops
  // rather than an error. Empty text yields no stops.
  for (const QStringView Part : QStringView(Text).split(u' ', Qt::SkipEmptyParts)) {
    bool Ok = false;
    const uint32_t C = Part.toUInt(&Ok, 16);
    if (Ok) Colors.push_back(C);
  }
  return Colors;
}

template <std::size_t I>
const auto& Row() {
  return Properties::Row<TGR32_Gradient, I>();
}

}  // namespace

// ---------------------------------------------------------------- normalisation

float TGR32_Gradient::NormalizeShift(float Value) { return Value >= 0 ? Value : MinShift; }

float TGR32_Gradient::NormalizeAngle(float Value) {
  if (!std::isfinite(Value) || Value == 0) return 0;  // also turns -0 into 0
  // Whole turns are taken off with fmod rather than by subtracting 360 in a loop: the loop
  // never ends for huge values and left angles below -360 negative.
  if (Value < 0) {
    // Example: −450 gives fmod(450, 360) = 90, so the result is 270. An exact whole turn such as
    // −360 gives 0, while +720 gives 360. Exactly 360 is not above 360, so it stays 360.
    const float R = std::fmod(-Value, 360.0f);
    return R == 0 ? 0.0f : 360.0f - R;
  }
  if (Value > 360) {
    const float R = std::fmod(Value, 360.0f);
    return R == 0 ? 360.0f : R;
  }
  return Value;
}

namespace {

// ---------------------------------------------------------------- patterns

bool IsKnownStyle(TGR32_GradientStyle Style) {
  // Files may carry any ordinal, so the raw value is range-checked instead of trusting the enum.
  const auto V = static_cast<int32_t>(Style);
  return V >= 0 && V < GradientStyleCount;
}

/// Distance from the centre line of a 362-pixel radial pattern: 180 … 0 for 0 … 180, then
/// 0 … 180 for 181 … 361.
constexpr int32_t Mirror180(int32_t V) { return V <= 180 ? 180 - V : V - 181; }

/// Fills every pixel of P with Table[Index(x, y)].
template <typename TIndex>
void FillWith(TBitmap32& P, const TGR32_GradientTable& Table, TIndex Index) {
  // The clamp keeps every index inside the 256-entry table even if an index lambda strays. The
  // patterns below are sized so that their indices already fall in 0 … 255.
  for (int32_t Y = 0; Y < P.Height(); ++Y) {
    TColor32* Row = P.ScanLine(Y);
    for (int32_t X = 0; X < P.Width(); ++X) Row[X] = Table[size_t(std::clamp<int32_t>(Index(X, Y), 0, 255))];
  }
}

/// round(√(dx² + dy²)) for 0 ≤ dx, dy ≤ 180 (at most 255), computed once: every radial pattern
/// reads its distances from here instead of taking 33 000 to 131 000 square roots.
const std::array<uint8_t, 181 * 181>& RadialDistances() {
  // The static local is built on first use only. Its largest entry is round(√(180² + 180²)) =
  // round(254.56) = 255, which still fits a uint8_t.
  static const std::array<uint8_t, 181 * 181> Table = [] {
    std::array<uint8_t, 181 * 181> T{};
    for (int32_t B = 0; B <= 180; ++B)
      for (int32_t A = 0; A <= 180; ++A) T[size_t(B * 181 + A)] = uint8_t(Round(std::sqrt(double(A * A + B * B))));
    return T;
  }();
  return Table;
}

/// Radial styles: the table entry of the rounded distance (DX(x), DY(y)) from the first stop's point.
template <typename TDX, typename TDY>
void FillRadial(TBitmap32& P, const TGR32_GradientTable& Table, TDX DX, TDY DY) {
  const std::array<uint8_t, 181 * 181>& D = RadialDistances();
  // DY picks the row and DX the column of the 181 × 181 table, so both must give 0 … 180.
  // Mirror180 over 0 … 361 and Same or Flip over 0 … 180 all do.
  FillWith(P, Table, [&](int32_t X, int32_t Y) { return int32_t(D[size_t(DY(Y) * 181 + DX(X))]); });
}

/// The reverse map of a turn, drawn over a whole rectangle: every pixel of the bounds is
/// sampled, points outside the pattern reading what its pixel access mode gives (tiles for
/// pamWrap), so a turned pattern leaves no empty corners.
class TReverseMatrix final : public TTransformation {
 public:
  TReverseMatrix(const TAffineMatrix& Inverse, TFloatRect Bounds) : FInverse(Inverse), FBounds(Bounds) {}
  TFloatPoint ReverseTransform(TFloatPoint P) const override {
    const TAffineMatrix& M = FInverse;
    // Maps a pixel of the turned bitmap back to its point in the pattern, as the affine matrix
    // rows A B C and D E F.
    return TFloatPoint{float(M.A * P.X + M.B * P.Y + M.C), float(M.D * P.X + M.E * P.Y + M.F)};
  }
  TFloatRect GetTransformedBounds() const override { return FBounds; }

 private:
  TAffineMatrix FInverse;
  TFloatRect FBounds;
};

/// Resampler for stretching onto the target: a gradient is no tile, so its ends are never
/// mixed with the opposite end as wrapping would.
std::unique_ptr<TCustomResampler> StretchResampler(const TCustomResampler& From) {
  // A clone is changed, so the resampler it was copied from keeps its wrap mode.
  std::unique_ptr<TCustomResampler> R = From.Clone();
  if (R->PixelAccessMode() == TPixelAccessMode::pamWrap) R->SetPixelAccessMode(TPixelAccessMode::pamSafe);
  return R;
}

}  // namespace

// ---------------------------------------------------------------- construction

TGR32_Gradient::TGR32_Gradient(TGR32_History* History) : FHistory(History) {
  // FStyle, FShift, FAngle and FReverse have no initialisers of their own; the table's defaults
  // set them here.
  Properties::SetDefaults(*this, PropertyTable());
  // Without a history there is no name prefix, and Record and HistoryApply find nothing.
  if (FHistory) FHistoryName = TGR32_History::GenName();
}

TGR32_Gradient::~TGR32_Gradient() {
  // The history is told to drop this target before the object goes away.
  if (FHistory) FHistory->ForgetTarget(this);
}

void TGR32_Gradient::Assign(const TGR32_Gradient& Source) {
  // Assigning to itself would only record no-op changes, so it returns at once.
  if (&Source == this) return;
  auto Apply = [&] {
    SetColors(Source.Colors());
    Properties::AssignAll(Source, PropertyTable(), [this](const auto& R, auto V) { SetProperty(R, V); });
  };
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Apply();
    // Commit is reached only when Apply returns normally.
    Change.Commit();
  } else {
    Apply();
  }
}

// ---------------------------------------------------------------- setters

void TGR32_Gradient::SetName(const QString& Value) {
  if (Value == FName) return;
  // A file that does not read leaves everything but the name as it was; nothing to report here.
  static_cast<void>(LoadSon(Value));
}

void TGR32_Gradient::SetColors(const std::vector<TColor32>& Value) {
  // The address check also covers passing Colors() back in. Equal stops produce neither a history
  // entry nor a notification.
  if (&Value == &FColors || Value == FColors) return;
  ChangeColors(Value);
}

void TGR32_Gradient::SetStyle(TGR32_GradientStyle Value) { SetProperty(Row<0>(), Value); }
void TGR32_Gradient::SetShift(float Value) { SetProperty(Row<1>(), Value); }
void TGR32_Gradient::SetAngle(float Value) { SetProperty(Row<2>(), Value); }
void TGR32_Gradient::SetReverse(bool Value) { SetProperty(Row<3>(), Value); }

template <typename V>
void TGR32_Gradient::SetProperty(const TProperty<TGR32_Gradient, V>& Row, V Value) {
  if constexpr (std::is_same_v<V, float>) {
    // Rows are told apart by their member pointer. Only float rows are checked, because if
    // constexpr discards this block for the style and bool rows.
    if (Row.Field == &TGR32_Gradient::FShift) Value = NormalizeShift(Value);
    if (Row.Field == &TGR32_Gradient::FAngle) Value = NormalizeAngle(Value);
  }
  Properties::Set(*this, Row, Value);
}

void TGR32_Gradient::Record(QStringView Value, const THistoryValue& NewValue, const THistoryValue& OldValue) {
  if (!FHistory) return;
  // The value name joins the history name with a suffix such as ".Colors", which HistoryApply
  // looks up again.
  FHistory->RecordValue(this, THistoryHandlerFor<TGR32_Gradient>::Instance(), HistoryValueName(FHistoryName, Value),
                        NewValue, OldValue);
}

void TGR32_Gradient::ChangeColors(const std::vector<TColor32>& Value) {
  // The old text must be built before FColors is overwritten on the next line.
  Record(ColorsValue, ColorsToHistory(Value), ColorsToHistory(FColors));
  FColors = Value;
  DoOnRebuild();
}

template <typename V>
void TGR32_Gradient::ChangeProperty(const TProperty<TGR32_Gradient, V>& Row, V Value) {
  Properties::RecordAndStore(*this, FHistory, FHistoryName, Row, std::move(Value));
  DoOnRebuild();
}

void TGR32_Gradient::ChangeStyle(TGR32_GradientStyle Value) { ChangeProperty(Row<0>(), Value); }
void TGR32_Gradient::ChangeShift(float Value) { ChangeProperty(Row<1>(), Value); }
void TGR32_Gradient::ChangeAngle(float Value) { ChangeProperty(Row<2>(), Value); }
void TGR32_Gradient::ChangeReverse(bool Value) { ChangeProperty(Row<3>(), Value); }

void TGR32_Gradient::DoOnRebuild() {
  // Clearing RebuildEnable lets a caller make several changes without a notification for each.
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

int TGR32_Gradient::AddColor() {
  FColors.push_back(clBlack32);
  return int(FColors.size()) - 1;
}

void TGR32_Gradient::RemoveColor(int Id) {
  // A negative or too-large Id is ignored, so no erase past the end happens.
  if (Id < 0 || size_t(Id) >= FColors.size()) return;
  FColors.erase(FColors.begin() + Id);
}

// ---------------------------------------------------------------- history

void TGR32_Gradient::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  // Every mode other than undo and redo is ignored.
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  // Found is taken before the note is applied. The stops are read separately because they travel
  // as one text rather than through the table.
  bool Found = Properties::NoteHolds(PropertyTable(), Note, FHistoryName);
  Properties::ApplyNote(*this, PropertyTable(), Note, FHistoryName);
  THistoryValue V;
  if (Note.GetValue(HistoryValueName(FHistoryName, ColorsValue), V)) {
    // A colours value that is not text leaves the stops as they are.
    if (const auto* Text = std::get_if<QString>(&V)) {
      FColors = HistoryToColors(*Text);
      Found = true;
    }
  }
  // One notification covers every field restored from the note.
  if (Found) DoOnRebuild();
}

// ---------------------------------------------------------------- colour table and patterns

TColor32 TGR32_Gradient::ColorAt(const std::vector<TColor32>& Stops, double T) {
  if (Stops.empty()) return 0;
  const size_t N = Stops.size() - 1;
  // With one stop, N is 0 and every T gives that stop.
  if (!(T > 0) || N == 0) return Stops.front();  // NaN counts as the start
  if (T >= 1) return Stops.back();
  // Example with black and white stops: N = 1 and T = 0.5 give A = 0.5, I = 0 and F = 0.5. Each
  // colour channel is floor(0 + 0.5·255) = 127, and alpha stays 255.
  const double A = T * double(N);
  const size_t I = size_t(std::floor(A));
  // A T just below 1 can still round A up to N, so this avoids reading Stops[N + 1].
  if (I >= N) return Stops.back();
  const double F = A - double(I);
  const TColor32 S0 = Stops[I], S1 = Stops[I + 1];
  TColor32 Result = 0;
  for (int Shift = 0; Shift < 32; Shift += 8) {
    const double C0 = double((S0 >> Shift) & 0xFF), C1 = double((S1 >> Shift) & 0xFF);
    // s0 + f·(s1 − s0) is (1 − f)·s0 + f·s1, written so that equal channels stay exact: the
    // other form can land a hair below the integer (254.99…) and floor it to one less.
    const int32_t V = std::clamp(int32_t(std::floor(C0 + F * (C1 - C0))), 0, 255);
    Result |= TColor32(V) << Shift;
  }
  return Result;
}

TGR32_GradientTable TGR32_Gradient::ColorTable() const {
  std::vector<TColor32> Stops = FColors;
  // The copy is reversed, so FColors keeps its order.
  if (FReverse) std::reverse(Stops.begin(), Stops.end());
  TGR32_GradientTable Table{};
  // With Shift 1, entry 255 samples T = 255/256, so the last stop is approached but never reached
  // exactly. With Shift 2, entries 128 and up all reach T ≥ 1 and take the last stop.
  for (size_t I = 0; I < Table.size(); ++I) Table[I] = ColorAt(Stops, double(I) / 256.0 * double(FShift));
  return Table;
}

TPoint TGR32_Gradient::PatternSize(TGR32_GradientStyle Style) {
  switch (Style) {
    case gsRadialC:
      // 362 is two 181-pixel halves, each covering distances 0 … 180 from the centre line.
      return {362, 362};
    case gsRadialT:
    case gsRadialB:
      return {362, 181};
    case gsRadialL:
    case gsRadialR:
      return {181, 362};
    case gsRadialTL:
    case gsRadialTR:
    case gsRadialBL:
    case gsRadialBR:
      return {181, 181};
    case gsLinearH:
      return {256, 1};
    case gsLinearV:
      return {1, 256};
    case gsReflectedH:
      return {1, 512};
    case gsReflectedV:
      return {512, 1};
    case gsDiagonalLF:
    case gsDiagonalLB:
      return {128, 129};
    case gsDiagonalRF:
    case gsDiagonalRB:
      return {256, 256};
    case gsArrowL:
    case gsArrowR:
      return {129, 256};
    case gsArrowU:
    case gsArrowD:
      return {256, 129};
    case gsDiamond:
    case gsButterfly:
      return {256, 256};
    default:
      // An unknown style falls back to gsLinearV's size of 1 × 256.
      return PatternSize(gsLinearV);
  }
}

void TGR32_Gradient::FillPattern(TGR32_GradientStyle Style, const TGR32_GradientTable& Table, TBitmap32& P) {
  // Only the local copy is remapped; the stored FStyle keeps an unknown ordinal.
  if (!IsKnownStyle(Style)) Style = gsLinearV;
  const TPoint Size = PatternSize(Style);
  P.SetSize(Size.X, Size.Y);
  auto Same = [](int32_t V) { return V; };
  auto Flip = [](int32_t V) { return 180 - V; };
  switch (Style) {
    case gsRadialC:
      FillRadial(P, Table, Mirror180, Mirror180);
      break;
    case gsRadialT:
      FillRadial(P, Table, Mirror180, Same);
      break;
    case gsRadialB:
      FillRadial(P, Table, Mirror180, Flip);
      break;
    case gsRadialL:
      FillRadial(P, Table, Same, Mirror180);
      break;
    case gsRadialR:
      FillRadial(P, Table, Flip, Mirror180);
      break;
    case gsRadialTL:
      FillRadial(P, Table, Same, Same);
      break;
    case gsRadialTR:
      FillRadial(P, Table, Flip, Same);
      break;
    case gsRadialBL:
      FillRadial(P, Table, Same, Flip);
      break;
    case gsRadialBR:
      FillRadial(P, Table, Flip, Flip);
      break;
    case gsLinearH:
      FillWith(P, Table, [](int32_t X, int32_t) { return X; });
      break;
    case gsLinearV:
      FillWith(P, Table, [](int32_t, int32_t Y) { return Y; });
      break;
    case gsReflectedH:
      // Across Y = 0 … 511 this gives 255 at Y = 0, falling to 0 at Y = 255 and 256, then rising
      // to 255 at Y = 511.
      FillWith(P, Table, [](int32_t, int32_t Y) { return Y <= 255 ? 255 - Y : Y - 256; });
      break;
    case gsReflectedV:
      FillWith(P, Table, [](int32_t X, int32_t) { return X <= 255 ? 255 - X : X - 256; });
      break;
    case gsDiagonalLF:
      // On 128 × 129, X + Y runs from 0 to 127 + 128 = 255.
      FillWith(P, Table, [](int32_t X, int32_t Y) { return X + Y; });
      break;
    case gsDiagonalLB:
      FillWith(P, Table, [](int32_t X, int32_t Y) { return Y - X + 127; });
      break;
    case gsDiagonalRF:
      // X + Y runs 0 … 510. The upper branch gives 255 … 1 and the lower gives 0 … 255, meeting at
      // the anti-diagonal.
      FillWith(P, Table, [](int32_t X, int32_t Y) { return X + Y <= 254 ? 255 - (X + Y) : X + Y - 255; });
      break;
    case gsDiagonalRB:
      FillWith(P, Table, [](int32_t X, int32_t Y) { return std::abs(X - Y); });
      break;
    case gsArrowL:
      // Both halves meet at Y = 127/128: at X = 0 they give 128 and 128, and at X = 128 they give
      // 0 and 0, so the arrow has no seam.
      FillWith(P, Table, [](int32_t X, int32_t Y) { return Y <= 127 ? 255 - X - Y : Y - X; });
      break;
    case gsArrowR:
      FillWith(P, Table, [](int32_t X, int32_t Y) { return Y <= 127 ? 127 + X - Y : X + Y - 128; });
      break;
    case gsArrowU:
      FillWith(P, Table, [](int32_t X, int32_t Y) { return X <= 127 ? 255 - X - Y : X - Y; });
      break;
    case gsArrowD:
      FillWith(P, Table, [](int32_t X, int32_t Y) { return X <= 127 ? Y - X + 127 : X + Y - 128; });
      break;
    case gsDiamond:
      FillWith(P, Table, [](int32_t X, int32_t Y) {
        // The centre four pixels give 1 and all four corners give 255.
        if (Y <= 127) return X <= 127 ? 255 - X - Y : X - Y;
        return X <= 127 ? Y - X : X + Y - 255;
      });
      break;
    case gsButterfly:
      FillWith(P, Table, [](int32_t X, int32_t Y) {
        // At (0, 0) this gives 128, at (127, 0) 255 and at (0, 127) 1.
        if (Y <= 127) return X <= 127 ? 128 + X - Y : 383 - X - Y;
        return X <= 127 ? X + Y - 128 : 128 + Y - X;
      });
      break;
    default:
      break;  // unreachable: unknown styles were mapped above
  }
}

// ---------------------------------------------------------------- painting

void TGR32_Gradient::Draw(TBitmap32& Dest, TRect Rect) const {
  // Without stops ColorAt would return 0 everywhere, so nothing is painted.
  if (Rect.IsEmpty() || FColors.empty()) return;
  TBitmap32 Pattern;
  {
    auto R = std::make_unique<TDraftResampler>();
    // Wrap makes the rotated case sample the pattern as a tile outside its bounds.
    R->SetPixelAccessMode(TPixelAccessMode::pamWrap);
    Pattern.SetResampler(std::move(R));
  }
  Pattern.SetDrawMode(TDrawMode::dmOpaque);
  FillPattern(FStyle, ColorTable(), Pattern);

  if (FAngle == 0) {
    // The stretch uses a clone with wrap removed, so the pattern's edges are not blended with the
    // opposite edge.
    Pattern.SetResampler(StretchResampler(*Pattern.Resampler()));
    Pattern.DrawTo(Dest, Rect);
    return;
  }

  // The small pattern is turned about its centre, then its bounds are moved to (0, 0).
  const TFloatRect Src{0, 0, float(Pattern.Width()), float(Pattern.Height())};
  TAffineTransformation T;
  T.SetSrcRect(Src);
  // Turning about the centre and then moving the bounds to the origin puts the whole turned
  // pattern at non-negative coordinates. For example, a 256 × 1 pattern at 90° ends up about 1 ×
  // 256.
  T.Rotate(Src.Right / 2.0, Src.Bottom / 2.0, double(FAngle));
  const TFloatRect Bounds = TransformBounds(T, Src);
  T.Translate(-double(Bounds.Left), -double(Bounds.Top));
  // At least one pixel is kept in each direction, even for a one-pixel-thin pattern.
  const int32_t W = std::max(1, Round(double(Bounds.Width())));
  const int32_t H = std::max(1, Round(double(Bounds.Height())));
  TAffineMatrix Inverse;
  // When the transformation cannot be inverted, nothing is drawn.
  if (!T.Inverse(Inverse)) return;

  TBitmap32 Turned(W, H);
  Turned.SetDrawMode(TDrawMode::dmOpaque);
  // Turned is stretched onto Dest with Dest's resampler, cloned with wrap removed.
  Turned.SetResampler(StretchResampler(*Dest.Resampler()));
  Transform(Turned, Pattern, TReverseMatrix(Inverse, TFloatRect{0, 0, float(W), float(H)}));
  Turned.DrawTo(Dest, Rect);
}

// ---------------------------------------------------------------- persistence

bool TGR32_Gradient::LoadSon(const QString& FileName) {
  // The name is set before reading, so a failed load still changes Name.
  FName = FileName;
  TSonTag Root;
  if (!ReadComponentFile<TGR32_Gradient>(FileName, FileRoot, Root)) return false;
  LoadSonTags(Root);
  return true;
}

bool TGR32_Gradient::SaveSon(const QString& FileName) {
  const QString Target = FileName.isEmpty() ? FName : FileName;
  // With neither an argument nor a stored name there is nowhere to write, and Name stays as it
  // was.
  if (Target.isEmpty()) return false;
  FName = Target;
  TSonTag Root(FileRoot.toString());
  SaveSonTags(Root);
  return WriteComponentFile(Target, Root);
}

void TGR32_Gradient::LoadSonTags(const TSonTag& Parent) {
  // Routing through SetProperty normalises Shift and Angle read from a file, as the setters do.
  const auto Set = [this](const auto& R, auto V) { SetProperty(R, V); };
  auto Apply = [&] {
    for (const TSonTag& Tag : Parent) {
      if (Tag.Name() == ColorsTag) {
        // The stops are collected first and set once. Children not named Color are skipped, and an
        // empty Colors tag sets no stops.
        std::vector<TColor32> Colors;
        for (const TSonTag& C : Tag)
          if (C.Name() == ColorTag) Colors.push_back(C.ValueColor());
        SetColors(Colors);
      } else if (!Properties::LoadTag(PropertyTable(), Tag, Set)) {
        LoadSonTagsUnknown(Tag);
      }
    }
  };
  // One history change: loading a gradient is one user action. A malformed value reverts it.
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Apply();
    Change.Commit();
  } else {
    Apply();
  }
}

void TGR32_Gradient::SaveSonTags(TSonTag& Parent) const {
  // The stops are written first, then the table properties in table order, then the subclass's
  // extra tags.
  TSonTag& Colors = Parent.CreateTag(ColorsTag.toString());
  for (const TColor32 C : FColors) Colors.AddColor(ColorTag.toString(), C);
  Properties::SaveTags(*this, PropertyTable(), Parent);
  SaveSonTagsUnknown(Parent);
}

// Both Unknown hooks are empty here, so unknown tags are dropped on load and none are written.
void TGR32_Gradient::LoadSonTagsUnknown(const TSonTag&) {}

void TGR32_Gradient::SaveSonTagsUnknown(TSonTag&) const {}

}  // namespace mozaro
