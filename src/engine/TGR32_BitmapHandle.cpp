/*
 * Implements grab handles and a program-wide table that maps cursor numbers to cursor files. A
 * handle either points at another handle's images (referencing) or owns two images of its own
 * (owning). Attach switches a handle to referencing and frees its own images. Assign switches it
 * to owning before copying contents in, so shared images are never written to. Hit testing and
 * drawing both use whichever image the enabled flag selects.
 */
#include "engine/TGR32_BitmapHandle.h"

#include <algorithm>
#include <map>

#include "components/TGR32_Bitmap.h"
#include "raster/TAffineTransformation.h"
#include "raster/Transform.h"

namespace mozaro {

namespace {

// Cursor numbers handed out to handles, and the file registered under each. The engine runs
// on one thread; the host reads the table when it shows a cursor.
struct TCursorRegister {
  // Starts at 0, so the first number handed out is 1.
  int32_t Last = 0;
  std::map<TCursor, QString> Files;
};

TCursorRegister& CursorRegister() {
  static TCursorRegister Register;
  return Register;
}

}  // namespace

QString RegisteredCursorFile(TCursor Cursor) {
  const auto& Files = CursorRegister().Files;
  const auto It = Files.find(Cursor);
  // An unknown number gives an empty QString.
  return It == Files.end() ? QString() : It->second;
}

TGR32_BitmapHandle::TGR32_BitmapHandle() = default;

TGR32_BitmapHandle::TGR32_BitmapHandle(TDrawMode DrawMode)
    : FRef(false), FOwnEnabled(std::make_unique<TGR32_Bitmap>()), FOwnDisabled(std::make_unique<TGR32_Bitmap>()) {
  FOwnEnabled->SetDrawMode(DrawMode);
  FOwnDisabled->SetDrawMode(DrawMode);
  FBitmapEnabled = FOwnEnabled.get();
  FBitmapDisabled = FOwnDisabled.get();
}

TGR32_BitmapHandle::~TGR32_BitmapHandle() = default;

void TGR32_BitmapHandle::FreeOwn() {
  FOwnEnabled.reset();
  FOwnDisabled.reset();
  FBitmapEnabled = nullptr;
  FBitmapDisabled = nullptr;
  // With its images gone, the handle counts as referencing until Assign gives it new ones.
  FRef = true;
}

void TGR32_BitmapHandle::SetCursorName(const QString& Value) {
  FCursorName = Value;
  TCursorRegister& Register = CursorRegister();
  // The number is taken only once per handle, so renaming overwrites the same entry. Entries are
  // never removed from the table.
  if (FCursorId == 0) FCursorId = ++Register.Last;
  Register.Files[FCursorId] = Value;
  FCursor = FCursorId;
}

void TGR32_BitmapHandle::Attach(const TGR32_BitmapHandle& Source) {
  if (&Source == this) return;
  TGR32_Bitmap* Enabled = Source.FBitmapEnabled;
  TGR32_Bitmap* Disabled = Source.FBitmapDisabled;
  FreeOwn();
  FBitmapEnabled = Enabled;
  FBitmapDisabled = Disabled;
  // Only images and cursor are shared; the point, the enabled flag and the cursor number stay this
  // handle's own.
  FCursor = Source.FCursor;
  FCursorName = Source.FCursorName;
}

void TGR32_BitmapHandle::Assign(const TGR32_BitmapHandle& Source) {
  if (&Source == this) return;
  if (FRef) {
    // New images take the source's draw mode, or dmBlend when the source has no enabled image.
    const TDrawMode Mode = Source.FBitmapEnabled ? Source.FBitmapEnabled->DrawMode() : TDrawMode::dmBlend;
    FOwnEnabled = std::make_unique<TGR32_Bitmap>();
    FOwnDisabled = std::make_unique<TGR32_Bitmap>();
    FOwnEnabled->SetDrawMode(Mode);
    FOwnDisabled->SetDrawMode(Mode);
    FBitmapEnabled = FOwnEnabled.get();
    FBitmapDisabled = FOwnDisabled.get();
    FRef = false;
  }
  FCursor = Source.FCursor;
  FCursorName = Source.FCursorName;
  if (Source.FBitmapEnabled) {
    FBitmapEnabled->Assign(*Source.FBitmapEnabled);
  } else {
    // A missing source image empties this handle's image instead of leaving its old picture.
    FBitmapEnabled->Delete();
  }
  if (Source.FBitmapDisabled) {
    FBitmapDisabled->Assign(*Source.FBitmapDisabled);
  } else {
    FBitmapDisabled->Delete();
  }
  FPoint = Source.FPoint;
}

bool TGR32_BitmapHandle::InHandle(int32_t X, int32_t Y) const {
  const TGR32_Bitmap* B = Bitmap();
  // m is the full larger side, not half of it, so the grab square is twice the image size. For a
  // 16×12 image at (10.4, 20.6), m = 16 and p = (10, 21), so X must lie in [−6, 26) and Y in [5,
  // 37).
  const int32_t M = B ? std::max(B->Width(), B->Height()) : 4;
  const int32_t PX = Round(FPoint.X);
  const int32_t PY = Round(FPoint.Y);
  return PX - M <= X && X < PX + M && PY - M <= Y && Y < PY + M;
}

bool TGR32_BitmapHandle::InHandle(float X, float Y) const {
  const TGR32_Bitmap* B = Bitmap();
  const float M = B ? float(std::max(B->Width(), B->Height())) : 4.0f;
  const float PX = float(Round(FPoint.X));
  const float PY = float(Round(FPoint.Y));
  return PX - M <= X && X < PX + M && PY - M <= Y && Y < PY + M;
}

void TGR32_BitmapHandle::Draw(TBitmap32& Buffer, bool FlipX, bool FlipY, float Angle) const {
  const TGR32_Bitmap* B = Bitmap();
  if (!B || B->Empty()) return;
  TAffineTransformation T;
  T.SetSrcRect(FloatRect(B->BoundsRect()));
  // Steps: move the image centre to the origin (−8, −6 for 16×12), mirror, rotate, then move it to
  // the point.
  T.Translate(-B->Width() / 2.0, -B->Height() / 2.0);
  T.Scale(FlipX ? -1 : 1, FlipY ? -1 : 1);
  T.Rotate(Angle);
  T.Translate(FPoint.X, FPoint.Y);
  Transform(Buffer, *B, T);
}

}  // namespace mozaro
