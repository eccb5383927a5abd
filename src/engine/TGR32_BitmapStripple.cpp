/*
 * Holds a colour pattern, a counter and a step, passes them to a bitmap for stippled lines, and
 * reads and writes them as tagged files. LoadSon fills a fresh object through LoadSonTags and only
 * then copies it in with Attach. SaveSon builds a root tag with SaveSonTags and writes it out.
 */
#include "engine/TGR32_BitmapStripple.h"

#include "raster/TBitmap32.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro {

void TGR32_BitmapStripple::Apply(TBitmap32& Buffer) const {
  // An empty pattern leaves the buffer's stipple untouched, including its counter and step.
  if (FPattern.empty()) return;
  Buffer.SetStipple(FPattern);
  Buffer.SetStippleCounter(FCounter);
  Buffer.SetStippleStep(FStep);
}

void TGR32_BitmapStripple::Attach(const TGR32_BitmapStripple& Source) {
  if (&Source == this) return;
  FPattern = Source.FPattern;
  FCounter = Source.FCounter;
  FStep = Source.FStep;
}

bool TGR32_BitmapStripple::LoadSon(const QString& Name) {
  TSonTag Root;
  if (!LoadSonFile(Name, RootTag.toString(), Root)) return false;
  // Read into a copy, so that a malformed file leaves this pattern as it was.
  TGR32_BitmapStripple Read;
  try {
    Read.LoadSonTags(Root);
  } catch (const EConvertError&) {
    return false;
  }
  Attach(Read);
  return true;
}

bool TGR32_BitmapStripple::SaveSon(const QString& Name) const {
  TSonTag Root(RootTag.toString());
  SaveSonTags(Root);
  return SaveSonFile(Name, Root);
}

void TGR32_BitmapStripple::LoadSonTags(const TSonTag& Parent) {
  // Only the pattern is cleared. A file without Step or Counter keeps the current values, which in
  // LoadSon are the fresh object's defaults of 0 and 1.
  FPattern.clear();
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == PatternTag) {
      FPattern.push_back(Tag.ValueColor());
    } else if (Tag.Name() == StepTag) {
      FStep = Tag.ValueFloat();
    } else if (Tag.Name() == CounterTag) {
      FCounter = Tag.ValueFloat();
    }
  }
}

void TGR32_BitmapStripple::SaveSonTags(TSonTag& Parent) const {
  // Pattern tags are written in order, one per colour, so LoadSonTags rebuilds the same sequence.
  for (TColor32 C : FPattern) Parent.AddColor(PatternTag.toString(), C);
  Parent.AddFloat(StepTag.toString(), FStep);
  Parent.AddFloat(CounterTag.toString(), FCounter);
}

}  // namespace mozaro
