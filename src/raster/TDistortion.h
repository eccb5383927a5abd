// The distortions of the image filters: twirl, bloat, disturbance and fish eye.
#pragma once

#include <cstdint>

#include "raster/TTransformation.h"

namespace mozaro {

// All four work about the centre (cx, cy) of the source rectangle, with r the distance of a
// destination point from it and R = half the shorter side of the rectangle. Outside the
// rectangle, and for twirl/bloat/fish eye beyond R, points map to themselves unless said.

/// Twirl: a point at distance r is read from the source turned back by Twirl·r radians about
/// the centre, so the picture turns more the further out it is (a spiral). Twirl is in
/// radians per pixel; 0 is the identity, negative values turn the other way. Applies over the
/// whole rectangle (use pamWrap on the source, as the filter does, to fill the corners).
class TTwirlTransformation : public TTransformation {
 public:
  float Twirl() const { return FTwirl; }
  void SetTwirl(float Value) { FTwirl = Value; }
  TFloatPoint ReverseTransform(TFloatPoint P) const override;

 private:
  float FTwirl = 0.03f;
};

/// Bloat: inside the circle of radius R, a point at normalised radius ρ = r/R is read from
/// radius r·(1 − BloatPower·(1 − ρ)²). Positive powers swell the middle (magnify it by
/// 1/(1 − BloatPower) at the centre), negative ones pinch it; the circle's rim stays in place,
/// so the effect blends into the untouched outside. Powers are clamped to [−1, 0.95].
class TBloatTransformation : public TTransformation {
 public:
  float BloatPower() const { return FBloatPower; }
  void SetBloatPower(float Value) { FBloatPower = Value; }
  TFloatPoint ReverseTransform(TFloatPoint P) const override;

 private:
  float FBloatPower = 0.3f;
};

/// Disturbance: each destination pixel reads from a random point displaced by up to
/// ±Disturbance/2 pixels on each axis (uniform). The displacement of a pixel is a hash of
/// (seed, x, y), so one seed gives one picture whatever the threading; a new transformation
/// takes a fresh random seed, so renderings differ unless SetSeed is called.
class TDisturbanceTransformation : public TTransformation {
 public:
  TDisturbanceTransformation();
  float Disturbance() const { return FDisturbance; }
  void SetDisturbance(float Value) { FDisturbance = Value; }
  uint64_t Seed() const { return FSeed; }
  void SetSeed(uint64_t Value) { FSeed = Value; }
  TFloatPoint ReverseTransform(TFloatPoint P) const override;

 private:
  float FDisturbance = 10;
  uint64_t FSeed = 0;
};

/// Fish eye: inside the circle of radius R, normalised radius ρ is read from (2/π)·asin(ρ),
/// the view of a hemisphere from above: the middle is magnified by π/2 and the picture is
/// squeezed towards the rim, which stays in place. No parameter.
class TFishEyeTransformation : public TTransformation {
 public:
  TFloatPoint ReverseTransform(TFloatPoint P) const override;
};

}  // namespace mozaro
