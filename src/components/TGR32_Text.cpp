#include "components/TGR32_Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QTransform>
#include <QtGlobal>

#include "raster/Rounding.h"
#include "raster/TLine32.h"
#include "raster/TPolygon32.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

QString& DefaultFontNameRef() {
  static QString Name = QStringLiteral("Arial");
  return Name;
}

float& DefaultFontHeightRef() {
  static float Height = 10;
  return Height;
}

/// Scale, then skew: x' = sx·x − kx·sy·y, y' = sy·y − ky·sx·x (y grows downwards, so a
/// positive kx leans the glyphs right and a positive ky makes the line rise).
QTransform ScaleSkew(TFloatPoint Scale, TFloatPoint Skew) {
  // A hand-made file may hold any finite value; glyph outlines a million times their size would
  // make the text bitmap as large.
  auto Bound = [](float V, float Max) { return double(std::clamp(V, -Max, Max)); };
  const double SX = Bound(Scale.X, TGR32_Text::MaxFontScale), SY = Bound(Scale.Y, TGR32_Text::MaxFontScale);
  const double KX = Bound(Skew.X, TGR32_Text::MaxFontSkew), KY = Bound(Skew.Y, TGR32_Text::MaxFontSkew);
  return QTransform(SX, -KY * SX, -KX * SY, SY, 0, 0);
}

/// Turn by Degrees anticlockwise on screen about (CX, CY).
QTransform TurnAbout(double CX, double CY, double Degrees) {
  const double A = Degrees * std::numbers::pi / 180.0;
  double C = std::cos(A), S = std::sin(A);
  // Quarter turns exactly, so that 90° maps pixel edges onto pixel edges.
  if (std::fmod(Degrees, 90.0) == 0) {
    C = std::round(C);
    S = std::round(S);
  }
  // x' = CX + dx·c + dy·s, y' = CY − dx·s + dy·c
  return QTransform(C, -S, S, C, CX - CX * C - CY * S, CY + CX * S - CY * C);
}

bool IsFinite(TFloatPoint P) { return std::isfinite(P.X) && std::isfinite(P.Y); }

template <typename T>
bool GetValue(TGR32_HistoryNote& Note, const QString& Name, T& Target) {
  THistoryValue V;
  if (!Note.GetValue(Name, V)) return false;
  if (const T* P = std::get_if<T>(&V)) {
    Target = *P;
    return true;
  }
  return false;
}

TFloatPoint ReadPoint(const TSonTag& Tag) {
  TFloatPoint P{0, 0};  // a missing child counts as 0
  for (const TSonTag& C : Tag) {
    if (C.Name() == TGR32_Text::XTag)
      P.X = C.ValueFloat();
    else if (C.Name() == TGR32_Text::YTag)
      P.Y = C.ValueFloat();
  }
  return P;
}

void WritePoint(TSonTag& Parent, QStringView Name, TFloatPoint P) {
  TSonTag& T = Parent.CreateTag(Name.toString());
  T.AddFloat(TGR32_Text::XTag.toString(), P.X);
  T.AddFloat(TGR32_Text::YTag.toString(), P.Y);
}

/// The table, made once. Its font name and height defaults are those of the first text made;
/// constructors read the current ones from a fresh table.
const auto& Table() {
  static const auto Rows = TGR32_Text::PropertyTable();
  return Rows;
}

template <std::size_t I>
const auto& Row() {
  return std::get<I>(Table());
}

}  // namespace

// ---------------------------------------------------------------- construction

QString TGR32_Text::DefaultFontName() { return DefaultFontNameRef(); }
void TGR32_Text::SetDefaultFontName(const QString& Value) { DefaultFontNameRef() = Value; }
float TGR32_Text::DefaultFontHeight() { return DefaultFontHeightRef(); }
void TGR32_Text::SetDefaultFontHeight(float Value) {
  if (std::isfinite(Value)) DefaultFontHeightRef() = Value;
}

TGR32_Text::TGR32_Text(TGR32_History* History)
    : FHistory(History),
      FFillGradient(std::make_unique<TGR32_Gradient>(History)),
      FFillTexture(std::make_unique<TGR32_Bitmap>(History)) {
  Properties::SetDefaults(*this, PropertyTable());
  if (FHistory) FHistoryName = TGR32_History::GenName();
  // The default stops are part of construction, not a change to record.
  const bool Recording = FHistory && FHistory->Enable();
  if (Recording) FHistory->SetEnable(false);
  FFillGradient->SetColors({DefaultGradientFrom, DefaultGradientTo});
  if (Recording) FHistory->SetEnable(true);
  FFillGradient->OnRebuild = [this](TGR32_Gradient&) { DoOnRebuild(); };
  FFillTexture->OnRebuild = [this](TGR32_Bitmap&) { DoOnRebuild(); };
  SetLines(FText);
}

TGR32_Text::~TGR32_Text() {
  if (FHistory) FHistory->ForgetTarget(this);
}

void TGR32_Text::AssignCommon(const TGR32_Text& Source, bool Style) {
  if (&Source == this) return;
  const auto Take = [&](const auto& R) { SetProperty(R, Source.*(R.Field)); };
  auto Apply = [&] {
    Take(Row<0>());
    if (!Style) Take(Row<1>());
    SetFontStyle(Source.FontStyle());
    if (!Style) SetFontScale(Source.FontScale());
    SetFontSkew(Source.FontSkew());
    Properties::ForEachIn<2, 11>(Table(), Take);
    if (!Style) Take(Row<11>());
    FFillGradient->Assign(Source.FillGradient());
    FFillTexture->Assign(Source.FillTexture());
  };
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Apply();
    Change.Commit();
  } else {
    Apply();
  }
}

void TGR32_Text::Assign(const TGR32_Text& Source) { AssignCommon(Source, false); }

void TGR32_Text::AssignStyle(const TGR32_Text& Source) { AssignCommon(Source, true); }

// ---------------------------------------------------------------- setters

void TGR32_Text::SetFontName(const QString& Value) { SetProperty(Row<0>(), Value); }
void TGR32_Text::SetFontHeight(float Value) { SetProperty(Row<1>(), Value); }

void TGR32_Text::SetFontStyle(TFontStyles Value) {
  if (Value != FFontStyle) ChangeFontStyle(Value);
}

void TGR32_Text::SetFontScale(TFloatPoint Value) {
  if (IsFinite(Value) && Value != FFontScale) ChangeFontScale(Value);
}

void TGR32_Text::SetFontSkew(TFloatPoint Value) {
  if (IsFinite(Value) && Value != FFontSkew) ChangeFontSkew(Value);
}

void TGR32_Text::SetCoreAngle(float Value) { SetProperty(Row<2>(), Value); }
void TGR32_Text::SetCoreLineOffset(float Value) { SetProperty(Row<3>(), Value); }
void TGR32_Text::SetCoreHAlign(TGR32_TextHAlign Value) { SetProperty(Row<4>(), Value); }
void TGR32_Text::SetCoreVAlign(TGR32_TextVAlign Value) { SetProperty(Row<5>(), Value); }
void TGR32_Text::SetFillMode(TGR32_TextFillMode Value) { SetProperty(Row<6>(), Value); }
void TGR32_Text::SetFillSolid(TColor32 Value) { SetProperty(Row<7>(), Value); }
void TGR32_Text::SetContureEnable(bool Value) { SetProperty(Row<8>(), Value); }
void TGR32_Text::SetContureLength(float Value) { SetProperty(Row<9>(), Value); }
void TGR32_Text::SetContureColor(TColor32 Value) { SetProperty(Row<10>(), Value); }
void TGR32_Text::SetText(const QString& Value) { SetProperty(Row<11>(), Value); }

template <typename V>
void TGR32_Text::SetProperty(const TProperty<TGR32_Text, V>& Row, V Value) {
  if constexpr (std::is_floating_point_v<V>)
    if (!std::isfinite(Value)) return;
  Properties::Set(*this, Row, Value);
}

void TGR32_Text::Record(QStringView Value, const THistoryValue& NewValue, const THistoryValue& OldValue) {
  if (!FHistory) return;
  FHistory->RecordValue(this, THistoryHandlerFor<TGR32_Text>::Instance(), HistoryValueName(FHistoryName, Value),
                        NewValue, OldValue);
}

template <typename V>
void TGR32_Text::ChangeProperty(const TProperty<TGR32_Text, V>& Row, V Value) {
  Properties::RecordAndStore(*this, FHistory, FHistoryName, Row, std::move(Value));
  if constexpr (std::is_same_v<V, QString>)
    if (Row.Field == &TGR32_Text::FText) SetLines(FText);
  DoOnRebuild();
}

void TGR32_Text::ChangeFontName(QString Value) { ChangeProperty(Row<0>(), std::move(Value)); }
void TGR32_Text::ChangeFontHeight(float Value) { ChangeProperty(Row<1>(), Value); }

void TGR32_Text::ChangeFontStyle(TFontStyles Value) {
  Record(FontStyleValue, int64_t(Value.Bits()), int64_t(FFontStyle.Bits()));
  FFontStyle = Value;
  DoOnRebuild();
}

void TGR32_Text::ChangeFontScale(TFloatPoint Value) {
  // One change: both keys land in the same entry.
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Record(FontScaleXValue, Value.X, FFontScale.X);
    Record(FontScaleYValue, Value.Y, FFontScale.Y);
    Change.Commit();
  }
  FFontScale = Value;
  DoOnRebuild();
}

void TGR32_Text::ChangeFontSkew(TFloatPoint Value) {
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Record(FontSkewXValue, Value.X, FFontSkew.X);
    Record(FontSkewYValue, Value.Y, FFontSkew.Y);
    Change.Commit();
  }
  FFontSkew = Value;
  DoOnRebuild();
}

void TGR32_Text::ChangeCoreAngle(float Value) { ChangeProperty(Row<2>(), Value); }
void TGR32_Text::ChangeCoreLineOffset(float Value) { ChangeProperty(Row<3>(), Value); }
void TGR32_Text::ChangeCoreHAlign(TGR32_TextHAlign Value) { ChangeProperty(Row<4>(), Value); }
void TGR32_Text::ChangeCoreVAlign(TGR32_TextVAlign Value) { ChangeProperty(Row<5>(), Value); }
void TGR32_Text::ChangeFillMode(TGR32_TextFillMode Value) { ChangeProperty(Row<6>(), Value); }
void TGR32_Text::ChangeFillSolid(TColor32 Value) { ChangeProperty(Row<7>(), Value); }
void TGR32_Text::ChangeContureEnable(bool Value) { ChangeProperty(Row<8>(), Value); }
void TGR32_Text::ChangeContureLength(float Value) { ChangeProperty(Row<9>(), Value); }
void TGR32_Text::ChangeContureColor(TColor32 Value) { ChangeProperty(Row<10>(), Value); }
void TGR32_Text::ChangeText(QString Value) { ChangeProperty(Row<11>(), std::move(Value)); }

void TGR32_Text::SetLines(const QString& Text) {
  FGlyphCacheValid = false;
  FStringList.clear();
  // A blank text still occupies one line, so that the block keeps a size and can be picked.
  if (Text.trimmed().isEmpty()) {
    FStringList.append(QStringLiteral(" "));
    return;
  }
  QString T = Text;
  T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  T.replace(u'\r', u'\n');
  FStringList = T.split(u'\n');
  // A final line break ends the last line rather than starting an empty one.
  if (FStringList.size() > 1 && FStringList.back().isEmpty()) FStringList.removeLast();
  if (FStringList.size() > MaxLayoutLines) FStringList.resize(MaxLayoutLines);
}

void TGR32_Text::DoOnRebuild() {
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

// ---------------------------------------------------------------- history

void TGR32_Text::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  auto Name = [&](QStringView V) { return HistoryValueName(FHistoryName, V); };
  bool Found = Properties::NoteHolds(Table(), Note, FHistoryName);
  Properties::ApplyNote(*this, Table(), Note, FHistoryName);
  THistoryValue Recorded;
  // The same split as the setter's, so that undo and redo give the lines the text had.
  if (Note.GetValue(Name(TextValue), Recorded)) SetLines(FText);
  int64_t I = 0;
  float F = 0;
  if (GetValue(Note, Name(FontStyleValue), I)) {
    FFontStyle = TFontStyles::FromBits(uint32_t(I) & 0xFF);
    Found = true;
  }
  if (GetValue(Note, Name(FontScaleXValue), F)) {
    FFontScale.X = F;
    Found = true;
  }
  if (GetValue(Note, Name(FontScaleYValue), F)) {
    FFontScale.Y = F;
    Found = true;
  }
  if (GetValue(Note, Name(FontSkewXValue), F)) {
    FFontSkew.X = F;
    Found = true;
  }
  if (GetValue(Note, Name(FontSkewYValue), F)) {
    FFontSkew.Y = F;
    Found = true;
  }
  if (Found) DoOnRebuild();
}

// ---------------------------------------------------------------- measuring

const std::vector<TGlyphLine>& TGR32_Text::GlyphLines() const {
  const int32_t PixelSize =
      std::isfinite(FFontHeight) ? int32_t(std::clamp<double>(Round(FFontHeight), 0, 1 << 20)) : 0;
  const QString Key = FFontName + u'\n' + QString::number(PixelSize) + u'\n' + QString::number(FFontStyle.Bits());
  if (FGlyphCacheValid && Key == FGlyphCacheKey) return FGlyphCache;
  FGlyphCache.clear();
  FGlyphCache.reserve(size_t(FStringList.size()));
  if (PixelSize >= 1 && GlyphOutline::Available()) {
    // The font engine gives up on huge sizes; unhinted outlines scale, so take them at the
    // largest size it handles and enlarge them.
    const int32_t EngineSize = std::min(PixelSize, GlyphOutline::MaxPixelSize);
    const QFont Font = GlyphOutline::MakeFont(FFontName, EngineSize, FFontStyle);
    const double Factor = double(PixelSize) / double(EngineSize);
    const QTransform Enlarge = QTransform::fromScale(Factor, Factor);
    qsizetype Budget = MaxLayoutChars;
    const TGlyphLine EmptyLine = [&] {
      TGlyphLine G = GlyphOutline::OutlineLine(Font, QString());
      if (EngineSize != PixelSize) G.Logical = Enlarge.mapRect(G.Logical);
      return G;
    }();
    for (const QString& Line : FStringList) {
      // Past the budget lines are laid out empty: a text that long is never meant to be read.
      if (Budget <= 0) {
        // An empty line without asking the font engine: millions of lines stay cheap.
        FGlyphCache.push_back(EmptyLine);
        continue;
      }
      const QString Part = Line.left(Budget);
      Budget -= Part.size();
      TGlyphLine G = GlyphOutline::OutlineLine(Font, Part);
      if (EngineSize != PixelSize) {
        G.Path = Enlarge.map(G.Path);
        G.Logical = Enlarge.mapRect(G.Logical);
      }
      FGlyphCache.push_back(std::move(G));
    }
  } else {
    if (PixelSize >= 1) qWarning("TGR32_Text: no glyphs without a QGuiApplication");
    FGlyphCache.resize(size_t(FStringList.size()));
  }
  FGlyphCacheKey = Key;
  FGlyphCacheValid = true;
  return FGlyphCache;
}

std::vector<TGR32_TextLineBounds> TGR32_Text::MeasureLines(bool Scaled) const {
  const std::vector<TGlyphLine>& Lines = GlyphLines();
  const QTransform M = ScaleSkew(Scaled ? FFontScale : TFloatPoint{1, 1}, FFontSkew);
  std::vector<TGR32_TextLineBounds> Result;
  Result.reserve(Lines.size());
  for (const TGlyphLine& L : Lines) {
    if (L.Logical.isNull() && L.Path.isEmpty()) {
      Result.push_back({});
      continue;
    }
    const QRectF R = GlyphOutline::MappedBounds(L.Path, L.Logical, M);
    Result.push_back({float(R.left()), float(R.top()), float(R.right()), float(R.bottom())});
  }
  return Result;
}

void TGR32_Text::CallSize(float& W, float& H, bool Scaled) const {
  W = 0;
  H = 0;
  const std::vector<TGR32_TextLineBounds> Bounds = MeasureLines(Scaled);
  if (Bounds.empty() || !GlyphOutline::Available()) return;
  const float Q = FFontHeight * (Scaled ? std::clamp(FFontScale.Y, -MaxFontScale, MaxFontScale) : 1);
  const float G = Q * FCoreLineOffset;
  for (size_t I = 0; I < Bounds.size(); ++I) {
    const TGR32_TextLineBounds& B = Bounds[I];
    W = std::max(W, B.Width());
    if (I == 0)
      H -= Q + B.Top;
    else
      H += G;
    H += Q + B.Bottom;
  }
}

float TGR32_Text::StrokeWidth(bool Scaled) const {
  if (!FContureEnable) return 0;
  const float Q = FFontHeight * (Scaled ? std::clamp(FFontScale.Y, -MaxFontScale, MaxFontScale) : 1);
  return std::max(0.0f, Q / 100 * std::min(FContureLength, MaxContureLength));
}

void TGR32_Text::FullSize(float& W, float& H, bool Scaled) const {
  CallSize(W, H, Scaled);
  const float C = StrokeWidth(Scaled);
  W += C;
  H += C;
}

// ---------------------------------------------------------------- fitting

void TGR32_Text::AdaptiveFontWidth(float Width, float Height) {
  if (FStringList.isEmpty() || !std::isfinite(Height)) return;
  if (!(Width >= 0)) Width = 0;  // NaN too
  const float Start = Height;
  auto HeightAt = [&](int64_t K) { return std::max(MinFontHeight, Start - 2.0f * float(K)); };
  auto WidthAt = [&](int64_t K) {
    FFontHeight = HeightAt(K);
    float W = 0, H = 0;
    CallSize(W, H, false);
    return W;
  };
  // Steps of 2 down to the bound; the loop below ends at KMax at the latest.
  const int64_t KMax = Start > MinFontHeight ? int64_t(std::ceil((Start - MinFontHeight) / 2)) : 0;
  const float W0 = WidthAt(0);
  if (W0 <= Width) return;
  // Widths grow about in proportion to the height: start the walk near the answer, then step.
  int64_t K = 0;
  if (W0 > 0) K = std::clamp<int64_t>(int64_t((Start - Start * Width / W0) / 2) - 1, 0, KMax);
  while (K < KMax && WidthAt(K) > Width) ++K;
  while (K > 0 && WidthAt(K - 1) <= Width) --K;
  FFontHeight = HeightAt(K);
}

void TGR32_Text::AdaptiveFontHeight(float, float Height) {
  if (FStringList.isEmpty() || !std::isfinite(Height)) return;
  float W = 0, H = 0;
  CallSize(W, H, false);
  if (!(H > 0)) return;
  // The block height grows in proportion to the font height.
  FFontHeight = std::max(MinFontHeight, FFontHeight * Height / H);
}

void TGR32_Text::AdaptiveFont(float Width, float Height, bool Prop) {
  if (Prop)
    AdaptiveFontWidth(Width, Height);
  else
    AdaptiveFontHeight(Width, Height);
}

TFloatRect TGR32_Text::AdaptiveRect(TFloatRect Rect, bool Prop) {
  float W = 0, H = 0;
  CallSize(W, H, true);
  if (!(H > 0)) return Rect;
  const int32_t RW = std::abs(Round(Rect.Width()));
  const int32_t RH = std::abs(Round(Rect.Height()));
  // Sizes within one pixel of the target count as equal.
  auto Snap = [&](float FW, float FH) {
    int32_t IW = Round(FW), IH = Round(FH);
    if (std::abs(IW - RW) <= 1) IW = RW;
    if (std::abs(IH - RH) <= 1) IH = RH;
    return TPoint{IW, IH};
  };
  const TPoint Size = Snap(W, H);
  if (Size.X == RW && Size.Y == RH) return Rect;
  AdaptiveFont(float(RW), float(RH), Prop);

  const float CX = (Rect.Left + Rect.Right) / 2, CY = (Rect.Top + Rect.Bottom) / 2;
  auto Centred = [&](float FW, float FH) {
    const float SX = Rect.Right < Rect.Left ? -1.0f : 1.0f;
    const float SY = Rect.Bottom < Rect.Top ? -1.0f : 1.0f;
    return TFloatRect{CX - SX * FW / 2, CY - SY * FH / 2, CX + SX * FW / 2, CY + SY * FH / 2};
  };
  if (FFontHeight >= MinFontHeight) {
    float UW = 0, UH = 0;
    CallSize(UW, UH, false);
    if (UH > 0) {
      if (Prop)
        FFontScale = {1, 1};
      else
        FFontScale = {UW > 0 ? float(RW) / UW : 1.0f, float(RH) / UH};
    }
    CallSize(W, H, true);
    const TPoint Fitted = Snap(W, H);
    if (Fitted.X == RW && Fitted.Y == RH) return Rect;
    return Centred(float(Fitted.X), float(Fitted.Y));
  }
  FFontHeight = MinFontHeight;
  CallSize(W, H, false);
  return Centred(W, H);
}

// ---------------------------------------------------------------- drawing

TPoint TGR32_Text::TextureTileSize(TPoint TextureSize, TPoint OutputSize, float Scale) {
  if (TextureSize.X < 1 || TextureSize.Y < 1 || OutputSize.X < 1 || OutputSize.Y < 1 || !std::isfinite(Scale))
    return {};
  const double R = double(TextureSize.Y) / double(TextureSize.X);
  TPoint Tile;
  if (OutputSize.X < OutputSize.Y) {
    Tile.X = Round(double(Scale) * OutputSize.X / 100);
    Tile.Y = Round(Tile.X * R);
  } else {
    Tile.Y = Round(OutputSize.Y / 100.0 * double(Scale));
    // Width from height divides by the ratio: the tile keeps the texture's proportions.
    Tile.X = Round(Tile.Y / R);
  }
  return Tile;
}

namespace {

/// W × H transparent black pixels, keeping the memory when the size stays: a page-sized pattern
/// drawn again and again then costs no fresh pages.
void SetSizeCleared(TBitmap32& Bitmap, int32_t W, int32_t H) {
  if (W == Bitmap.Width() && H == Bitmap.Height()) {
    Bitmap.ResetClipRect();
    Bitmap.Clear(0);
  } else {
    Bitmap.SetSize(W, H);
  }
}

}  // namespace

bool TGR32_Text::MakePattern(const TGR32_Bitmap& Buffer, TRect Needed, TBitmap32& Pattern, TPoint& Origin,
                             TColor32& Solid, bool& UseSolid) const {
  UseSolid = false;
  Origin = TPoint{0, 0};
  Solid = FFillSolid;
  switch (FFillMode) {
    case TGR32_TextFillMode::tfmSolid:
      UseSolid = true;
      return true;
    case TGR32_TextFillMode::tfmGradient:
      // The gradient spans the whole buffer, but only the pixels under the glyphs are read: the
      // pattern holds just that part, drawn with the buffer's rectangle moved by its corner, and
      // is laid from that corner (Origin).
      Pattern.SetResampler(Buffer.Resampler()->Clone());
      SetSizeCleared(Pattern, Needed.Width(), Needed.Height());
      Origin = TPoint{Needed.Left, Needed.Top};
      FFillGradient->Draw(Pattern, TRect{-Needed.Left, -Needed.Top, Buffer.Width() - Needed.Left,
                                         Buffer.Height() - Needed.Top});
      return true;
    case TGR32_TextFillMode::tfmTexture: {
      // Read into a scratch bitmap: drawing leaves the texture (and its history) alone.
      TGR32_Bitmap Texture;
      Texture.ApplyResampler(Buffer);
      if (!FFillTexture->Name().isEmpty()) {
        static_cast<void>(Texture.LoadImageEn(FFillTexture->Name(), TPoint{Buffer.Width(), Buffer.Height()}));
      } else if (!FFillTexture->Empty()) {
        Texture.TBitmap32::Assign(*FFillTexture);
        Texture.ApplyResampler(Buffer);
      }
      const TPoint Tile =
          TextureTileSize({Texture.Width(), Texture.Height()}, {Buffer.Width(), Buffer.Height()}, FFillTextureScale);
      if (Texture.Empty() || Tile.X < 1 || Tile.Y < 1) {
        UseSolid = true;  // an unreadable texture falls back to the solid colour
        return true;
      }
      Pattern.SetResampler(nullptr);
      SetSizeCleared(Pattern, Tile.X, Tile.Y);
      Texture.SetDrawMode(TDrawMode::dmOpaque);
      Texture.DrawTo(Pattern, Pattern.BoundsRect());
      return true;
    }
    default:
      return false;
  }
}

void TGR32_Text::Draw(TGR32_Bitmap& Buffer, TFloatRect Rect, float Scale) const {
  if (FStringList.isEmpty() || Buffer.Empty() || !GlyphOutline::Available()) return;
  if (FFillMode != TGR32_TextFillMode::tfmSolid && FFillMode != TGR32_TextFillMode::tfmGradient &&
      FFillMode != TGR32_TextFillMode::tfmTexture)
    return;  // an unknown fill draws nothing, not even the contour

  const bool Mirrored = Rect.Right < Rect.Left;
  const bool Inverted = Rect.Bottom < Rect.Top;
  const TFloatRect N = NormalizedRect(Rect);
  const std::vector<TGlyphLine>& Lines = GlyphLines();
  const std::vector<TGR32_TextLineBounds> Bounds = MeasureLines(true);
  const float Q = FFontHeight * std::clamp(FFontScale.Y, -MaxFontScale, MaxFontScale);
  const float G = Q * FCoreLineOffset;
  float BlockW = 0, BlockH = 0;
  CallSize(BlockW, BlockH, true);
  const float Own = StrokeWidth(true);
  const double CX = (double(N.Left) + N.Right) / 2, CY = (double(N.Top) + N.Bottom) / 2;
  // The stroke reaches c/2 beyond the glyphs: align the glyphs inside the rectangle inset by
  // that much on every side, so that a rectangle of FullSize holds the whole stroke.
  const double L = N.Left + Own / 2.0, T = N.Top + Own / 2.0, R = N.Right - Own / 2.0, B = N.Bottom - Own / 2.0;

  // Block → buffer: mirror and invert about the centre, then turn about it.
  QTransform Place;
  if (Mirrored || Inverted) {
    const double SX = Mirrored ? -1 : 1, SY = Inverted ? -1 : 1;
    Place = QTransform(SX, 0, 0, SY, CX - SX * CX, CY - SY * CY);
  }
  if (FCoreAngle != 0) Place = Place * TurnAbout(CX, CY, FCoreAngle);
  if (Scale != 1) Place = Place * QTransform::fromScale(Scale, Scale);
  // The stroke's width on Buffer.
  const float C = Own * Scale;
  const QTransform Glyphs = ScaleSkew(FFontScale, FFontSkew);

  const TRect BufferClip = Buffer.ClipRect();
  const QRectF Clip(BufferClip.Left, BufferClip.Top, BufferClip.Width(), BufferClip.Height());
  TArrayOfArrayOfFloatPoint Contours;
  double Y0 = 0;
  for (size_t I = 0; I < Lines.size() && I < Bounds.size(); ++I) {
    const TGR32_TextLineBounds& LB = Bounds[I];
    const double W = LB.Width();
    if (I == 0) Y0 -= Q + LB.Top;
    Y0 += Q;
    double X = 0;
    switch (FCoreHAlign) {
      case TGR32_TextHAlign::tahLeft:
        X = L;
        break;
      case TGR32_TextHAlign::tahRight:
        X = R - W;
        break;
      default:
        X = CX - W / 2;
        break;
    }
    X -= LB.Left;  // the pen sits where the line's box starts
    double Y = 0;
    switch (FCoreVAlign) {
      case TGR32_TextVAlign::tavTop:
        Y = T + Y0;
        break;
      case TGR32_TextVAlign::tavBottom:
        Y = Y0 + B - BlockH;
        break;
      default:
        Y = Y0 + CY - BlockH / 2.0;
        break;
    }
    Y0 += G + LB.Bottom;
    if (Lines[I].Path.isEmpty()) continue;
    const QTransform M = Glyphs * QTransform::fromTranslate(X, Y) * Place;
    // Lines wholly outside the buffer are not flattened (a page may show a corner of a huge text).
    const QRectF Reach = M.mapRect(Lines[I].Path.controlPointRect()).adjusted(-C, -C, C, C);
    if (!Reach.intersects(Clip)) continue;
    GlyphOutline::AppendContours(Lines[I].Path, M, Contours);
  }
  // Only what reaches the buffer is stroked and filled: contours are cut to the clip rectangle
  // grown by the stroke width, so the cut edges' own stroke (c/2 wide) stays out of sight.
  {
    const QRectF Reach = Clip.adjusted(-C - 1, -C - 1, C + 1, C + 1);
    TArrayOfArrayOfFloatPoint Cut;
    Cut.reserve(Contours.size());
    for (const TArrayOfFloatPoint& P : Contours) {
      TArrayOfFloatPoint Part = GlyphOutline::ClipContour(P, Reach);
      if (!Part.empty()) Cut.push_back(std::move(Part));
    }
    Contours = std::move(Cut);
  }
  if (Contours.empty()) return;

  TBitmapUpdateScope Update(Buffer);
  if (C > 0) {
    TPolygon32 Stroke;
    Stroke.SetFillMode(TPolyFillMode::pfWinding);
    Stroke.Points().clear();
    for (const TArrayOfFloatPoint& Contour : Contours) {
      // Mitred joins: on flattened curves they are as smooth as round ones, and they stay a
      // few points each where round joins of a very wide stroke would take thousands.
      TPolygon32 Ring = StrokePolyline(Contour, true, C, TJoinStyle::jsMitered, TEndStyle::esButt);
      for (TArrayOfFixedPoint& P : Ring.Points())
        if (!P.empty()) Stroke.Points().push_back(std::move(P));
    }
    if (!Stroke.Points().empty()) Stroke.DrawFill(Buffer, FContureColor);
  }
  TPolygon32 Fill;
  Fill.SetFillMode(TPolyFillMode::pfWinding);
  Fill.Points().clear();
  for (const TArrayOfFloatPoint& Contour : Contours) {
    TArrayOfFixedPoint P;
    P.reserve(Contour.size());
    for (const TFloatPoint& F : Contour) P.push_back(FixedPoint(F));
    Fill.Points().push_back(std::move(P));
  }
  const TFloatRect Ink = Fill.GetBoundingRect();
  const TRect Needed =
      IntersectRect(Buffer.ClipRect(), TRect{int32_t(std::floor(Ink.Left)), int32_t(std::floor(Ink.Top)),
                                             int32_t(std::ceil(Ink.Right)) + 1, int32_t(std::ceil(Ink.Bottom)) + 1});
  if (Needed.IsEmpty()) return;
  // Kept per thread between draws (see SetSizeCleared); its contents never outlive this call.
  thread_local TBitmap32 Pattern;
  TPoint Origin;
  TColor32 Solid = 0;
  bool UseSolid = false;
  if (!MakePattern(Buffer, Needed, Pattern, Origin, Solid, UseSolid)) return;
  if (UseSolid)
    Fill.DrawFill(Buffer, Solid);
  else
    Fill.DrawFill(Buffer, Pattern, Origin);
}

// ---------------------------------------------------------------- files

void TGR32_Text::GetUsesFile(QStringList& List) { FFillTexture->GetUsesFile(List); }

void TGR32_Text::LoadSonTags(const TSonTag& Parent) {
  const auto Set = [this](const auto& R, auto V) { SetProperty(R, V); };
  for (const TSonTag& Tag : Parent) {
    const QString& N = Tag.Name();
    if (N == FontStyleTag)
      SetFontStyle(TFontStyles::FromBits(uint32_t(Tag.ValueInt()) & 0xFF));
    else if (N == FontScaleTag)
      SetFontScale(ReadPoint(Tag));
    else if (N == FontSkewTag)
      SetFontSkew(ReadPoint(Tag));
    else if (N == FillGradientTag)
      FFillGradient->LoadSonTags(Tag);
    else if (N == FillTextureTag)
      FFillTexture->LoadSonTags(Tag);
    else if (!Properties::LoadTag(Table(), Tag, Set))
      LoadSonTagsUnknown(Tag);
  }
}

void TGR32_Text::SaveSonTags(TSonTag& Parent) {
  const auto Save = [&](const auto& R) { Properties::SaveTag(*this, R, Parent); };
  Properties::ForEachIn<0, 2>(Table(), Save);
  Parent.AddInt(FontStyleTag.toString(), int64_t(FFontStyle.Bits()));
  WritePoint(Parent, FontScaleTag, FFontScale);
  WritePoint(Parent, FontSkewTag, FFontSkew);
  Properties::ForEachIn<2, 8>(Table(), Save);
  FFillGradient->SaveSonTags(Parent.CreateTag(FillGradientTag.toString()));
  FFillTexture->SaveSonTags(Parent.CreateTag(FillTextureTag.toString()));
  Properties::ForEachIn<8, 12>(Table(), Save);
  SaveSonTagsUnknown(Parent);
}

void TGR32_Text::LoadSonTagsUnknown(const TSonTag&) {}

void TGR32_Text::SaveSonTagsUnknown(TSonTag&) {}

}  // namespace mozaro
