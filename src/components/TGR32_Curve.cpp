/*
 * Keeps a curve's polyline and records each replacement of its points as one history value of
 * text, which undo and redo decode straight back into the line. SetPoints drops changes that alter
 * nothing. ChangePoints records the new and old text, then stores the points and notifies. Assign
 * and LoadSon wrap their changes in one history change scope when there is a history. LoadSonTags
 * collects PointX/PointY pairs into a local list and applies them through SetPoints, so a load is
 * recorded like any edit.
 */
#include "components/TGR32_Curve.h"

#include <bit>
#include <cstdint>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "components/ComponentFile.h"
#include "raster/TBitmap32.h"
#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

// The history records values, not arrays: the points travel as one text, "C" or "O" for closed
// or open, then X and Y of each point as the exact bits of the floats in hex.
QString LineToHistory(const TArrayOfFloatPoint& Points, bool Closed) {
  QStringList Parts{Closed ? QStringLiteral("C") : QStringLiteral("O")};
  for (const TFloatPoint& P : Points) {
    // The raw bits in hex decode to the very same float, which decimal text might not. A closed
    // curve with the one point (1, 2) becomes "C 3f800000 40000000".
    Parts.append(QString::number(std::bit_cast<uint32_t>(P.X), 16));
    Parts.append(QString::number(std::bit_cast<uint32_t>(P.Y), 16));
  }
  return Parts.join(u' ');
}

void HistoryToLine(const QString& Text, TArrayOfFloatPoint& Points, bool& Closed) {
  // Empty text gives no parts, so the line becomes open and empty.
  const QList<QStringView> Parts = QStringView(Text).split(u' ', Qt::SkipEmptyParts);
  Points.clear();
  // Only an exact "C" marks the line closed; any other first token leaves it open.
  Closed = !Parts.isEmpty() && Parts.front() == u"C";
  // Starts after the flag and needs both coordinates, so a trailing lone token is dropped; a token
  // that is not hex reads as 0 bits, that is 0.0f.
  for (qsizetype I = 1; I + 1 < Parts.size(); I += 2)
    Points.push_back(TFloatPoint{std::bit_cast<float>(Parts[I].toUInt(nullptr, 16)),
                                 std::bit_cast<float>(Parts[I + 1].toUInt(nullptr, 16))});
}

}  // namespace

TGR32_Curve::TGR32_Curve(TGR32_History* History) : FHistory(History) {
  // Without a history the name stays empty and ChangePoints records nothing.
  if (FHistory) FHistoryName = TGR32_History::GenName();
}

TGR32_Curve::~TGR32_Curve() {
  if (FHistory) FHistory->ForgetTarget(this);
}

void TGR32_Curve::Assign(const TGR32_Curve& Source) {
  // Returning here also skips opening a history scope that would hold nothing.
  if (&Source == this) return;
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    SetPoints(Source.Line().Points(), Source.Line().Closed());
    Change.Commit();
  } else {
    SetPoints(Source.Line().Points(), Source.Line().Closed());
  }
}

void TGR32_Curve::Draw(TBitmap32& Buffer) const { FLine.Draw(Buffer, 1, LineColor); }

void TGR32_Curve::SetPoints(const TArrayOfFloatPoint& Points, bool Closed) {
  // Both the points and the closing must match for the call to be a no-op that records and
  // notifies nothing.
  if (Points == FLine.Points() && Closed == FLine.Closed()) return;
  ChangePoints(Points, Closed);
}

void TGR32_Curve::ChangePoints(const TArrayOfFloatPoint& Points, bool Closed) {
  // Recording comes before the assignment because the old text must be built from FLine while it
  // still holds the old points.
  if (FHistory)
    FHistory->RecordValue(this, THistoryHandlerFor<TGR32_Curve>::Instance(), HistoryValueName(FHistoryName, LineValue),
                          LineToHistory(Points, Closed), LineToHistory(FLine.Points(), FLine.Closed()));
  FLine.Points() = Points;
  FLine.SetClosed(Closed);
  DoOnRebuild();
}

void TGR32_Curve::DoOnRebuild() {
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

void TGR32_Curve::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  // Other note modes carry nothing to put back for a curve.
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  THistoryValue V;
  if (!Note.GetValue(HistoryValueName(FHistoryName, LineValue), V)) return;
  const auto* Text = std::get_if<QString>(&V);
  if (!Text) return;
  bool Closed = false;
  // Writes FLine directly rather than through ChangePoints, so applying a note does not record a
  // new one.
  HistoryToLine(*Text, FLine.Points(), Closed);
  FLine.SetClosed(Closed);
  DoOnRebuild();
}

// ---------------------------------------------------------------- persistence

void TGR32_Curve::LoadSonTags(const TSonTag& Parent) {
  TArrayOfFloatPoint Points;
  // Starts from the current closing, so a tree that has points but no "Closed" tag keeps it.
  bool Closed = FLine.Closed();
  bool HasPoints = false;
  float X = 0;
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == ClosedTag) {
      Closed = Tag.ValueBool();
    } else if (Tag.Name() == PointXTag) {
      // X waits for the next PointY; a PointY without a PointX before it reuses the last X, or 0
      // for the first.
      X = Tag.ValueFloat();
    } else if (Tag.Name() == PointYTag) {
      const float Y = Tag.ValueFloat();
      // Values past MaxPoints are still read, so a malformed one still throws, but the point
      // itself is dropped.
      if (Points.size() < MaxPoints) Points.push_back(TFloatPoint{X, Y});
      HasPoints = true;
    } else {
      LoadSonTagsUnknown(Tag);
    }
  }
  // A tree without points (as older writers made) leaves the line as it is.
  if (HasPoints || Parent.FindTag(ClosedTag)) SetPoints(HasPoints ? Points : FLine.Points(), Closed);
  // Called even when SetPoints has already notified, so every load ends with a notification.
  DoOnRebuild();
}

void TGR32_Curve::SaveSonTags(TSonTag& Parent) const {
  // An empty line writes no tags at all, so loading the result leaves the target's line as it was.
  if (FLine.Count() > 0) {
    Parent.AddBool(ClosedTag.toString(), FLine.Closed());
    for (const TFloatPoint& P : FLine.Points()) {
      Parent.AddFloat(PointXTag.toString(), P.X);
      Parent.AddFloat(PointYTag.toString(), P.Y);
    }
  }
  SaveSonTagsUnknown(Parent);
}

void TGR32_Curve::LoadSonTagsUnknown(const TSonTag& /*Tag*/) {}
void TGR32_Curve::SaveSonTagsUnknown(TSonTag& /*Parent*/) const {}

bool TGR32_Curve::LoadSon(const QString& FileName) {
  TSonTag Root;
  // A failed read returns before anything is changed, so the curve stays as it was.
  if (!ReadComponentFile<TGR32_Curve>(FileName, FileRoot, Root)) return false;
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    LoadSonTags(Root);
    Change.Commit();
  } else {
    LoadSonTags(Root);
  }
  return true;
}

bool TGR32_Curve::SaveSon(const QString& FileName) const {
  TSonTag Root(FileRoot.toString());
  SaveSonTags(Root);
  return WriteComponentFile(FileName, Root);
}

}  // namespace mozaro
