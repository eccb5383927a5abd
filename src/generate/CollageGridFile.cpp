/*
 * Stores the grid settings as a tag tree and reads them back. Saving first refuses any grid with a
 * fraction outside 0 … 1 or a count outside 1 … CollageGridMaxCount, then writes a fixed tree
 * under the root name. Loading checks the root name, then lets TGridReader walk a copy of the
 * grid, taking children by name and throwing EConvertError at the first value out of range. The
 * copy replaces the caller's grid only when nothing was thrown and at least one value was read.
 * File loading adds size, depth and node limits before the tree is read.
 */
#include "generate/CollageGridFile.h"

#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

// Tag names of the file.
constexpr QStringView PageTag = u"Page";
constexpr QStringView MarginTag = u"Margin";
constexpr QStringView LeftTag = u"Left";
constexpr QStringView TopTag = u"Top";
constexpr QStringView RightTag = u"Right";
constexpr QStringView BottomTag = u"Bottom";
constexpr QStringView LayerTag = u"Layer";
constexpr QStringView CenterTag = u"Center";
constexpr QStringView EnableTag = u"Enable";
constexpr QStringView SizeTag = u"Size";
constexpr QStringView CountTag = u"Count";
constexpr QStringView OffsetTag = u"Offset";
constexpr QStringView XTag = u"X";
constexpr QStringView YTag = u"Y";

/// A template is a few hundred bytes; anything near this is not one.
constexpr int64_t MaxFileBytes = 64 * 1024;

// Both ends are allowed: a margin of 0 or a centre as wide as the whole page is valid.
bool FractionValid(float V) { return V >= 0 && V <= 1; }
// The range the generator accepts, so a count that passes here is never one it refuses.
bool CountValid(int32_t V) { return V >= 1 && V <= CollageGridMaxCount; }

/// Why Grid cannot be stored, or empty.
QString CheckGrid(const TGR32_CollageGridGenerate& Grid) {
  const TFloatRect& M = Grid.Page.Margin;
  const TGR32_CollageGridGenerate::TLayer& L = Grid.Layer;
  // The eight fractional values; Center.Enable is a bool and needs no check. Only the first
  // failing value is reported, e.g. a top margin of 1.5 gives "a fraction is outside 0 … 1: 1.5".
  for (float V : {M.Left, M.Top, M.Right, M.Bottom, L.Center.Size.X, L.Center.Size.Y, L.Offset.X, L.Offset.Y})
    if (!FractionValid(V)) return QStringLiteral("a fraction is outside 0 … 1: %1").arg(double(V));
  for (int32_t V : {L.Count.X, L.Count.Y})
    if (!CountValid(V)) return QStringLiteral("a count is outside 1 … %1: %2").arg(CollageGridMaxCount).arg(V);
  return {};
}

/// Reads the loader's values into Grid; counts what was read. EConvertError on malformed text.
class TGridReader {
 public:
  // Writes straight into Grid as values are read, so the caller passes a copy it can throw away.
  explicit TGridReader(TGR32_CollageGridGenerate& Grid) : FGrid(Grid) {}
  int Read() const { return FRead; }

  // Only Page/Margin and Layer are looked at; other root children and other Page children are
  // skipped without error.
  void Root(const TSonTag& Root) {
    for (const TSonTag& Tag : Root) {
      if (Tag.Name() == PageTag) {
        for (const TSonTag& Sub : Tag)
          if (Sub.Name() == MarginTag) Margin(Sub);
      } else if (Tag.Name() == LayerTag) {
        Layer(Tag);
      }
    }
  }

 private:
  void Margin(const TSonTag& Parent) {
    TFloatRect& M = FGrid.Page.Margin;
    for (const TSonTag& Tag : Parent) {
      if (Tag.Name() == LeftTag)
        Fraction(Tag, M.Left);
      else if (Tag.Name() == TopTag)
        Fraction(Tag, M.Top);
      else if (Tag.Name() == RightTag)
        Fraction(Tag, M.Right);
      else if (Tag.Name() == BottomTag)
        Fraction(Tag, M.Bottom);
    }
  }
  void Layer(const TSonTag& Parent) {
    TGR32_CollageGridGenerate::TLayer& L = FGrid.Layer;
    for (const TSonTag& Tag : Parent) {
      if (Tag.Name() == CenterTag) {
        for (const TSonTag& Sub : Tag) {
          if (Sub.Name() == EnableTag) {
            // Any nonzero integer turns the centre on; unlike fractions and counts, this value is
            // never refused for its range, yet it still counts as a value read.
            L.Center.Enable = Sub.ValueInt() != 0;
            ++FRead;
          } else if (Sub.Name() == SizeTag) {
            Point(Sub, L.Center.Size);
          }
        }
      } else if (Tag.Name() == CountTag) {
        for (const TSonTag& Sub : Tag) {
          if (Sub.Name() == XTag)
            Count(Sub, L.Count.X);
          else if (Sub.Name() == YTag)
            Count(Sub, L.Count.Y);
        }
      } else if (Tag.Name() == OffsetTag) {
        Point(Tag, L.Offset);
      }
    }
  }
  void Point(const TSonTag& Parent, TFloatPoint& P) {
    for (const TSonTag& Tag : Parent) {
      if (Tag.Name() == XTag)
        Fraction(Tag, P.X);
      else if (Tag.Name() == YTag)
        Fraction(Tag, P.Y);
    }
  }
  // Rejects before assigning, so a bad value leaves Target unchanged; the caller then discards the
  // whole copy anyway.
  void Fraction(const TSonTag& Tag, float& Target) {
    const float V = Tag.ValueFloat();
    if (!FractionValid(V))
      throw EConvertError("\"" + Tag.Name().toStdString() +
                          "\" is not a fraction of 0 … 1: " + Tag.Value().toStdString());
    Target = V;
    ++FRead;
  }
  // E.g. a column count of 0 or 101 throws, and the message names the tag and its raw text.
  void Count(const TSonTag& Tag, int32_t& Target) {
    const int32_t V = Tag.ValueInt();
    if (!CountValid(V))
      throw EConvertError("\"" + Tag.Name().toStdString() + "\" is not a count of 1 … " +
                          std::to_string(CollageGridMaxCount) + ": " + Tag.Value().toStdString());
    Target = V;
    ++FRead;
  }

  TGR32_CollageGridGenerate& FGrid;
  int FRead = 0;
};

void SetError(QString* Error, const QString& Text) {
  if (Error) *Error = Text;
}

}  // namespace

// Clears Root's name, value and children first, so a reused tag holds only the grid tree
// afterwards. No range check here: out-of-range values are written as given.
void CollageGridSaveToTag(const TGR32_CollageGridGenerate& Grid, TSonTag& Root) {
  Root.SetName(CollageGridRootName.toString());
  Root.SetValue({});
  Root.ClearTags();
  TSonTag& Margin = Root.CreateTag(PageTag.toString()).CreateTag(MarginTag.toString());
  Margin.AddFloat(LeftTag.toString(), Grid.Page.Margin.Left);
  Margin.AddFloat(TopTag.toString(), Grid.Page.Margin.Top);
  Margin.AddFloat(RightTag.toString(), Grid.Page.Margin.Right);
  Margin.AddFloat(BottomTag.toString(), Grid.Page.Margin.Bottom);
  TSonTag& Layer = Root.CreateTag(LayerTag.toString());
  TSonTag& Center = Layer.CreateTag(CenterTag.toString());
  Center.AddBool(EnableTag.toString(), Grid.Layer.Center.Enable);
  TSonTag& Size = Center.CreateTag(SizeTag.toString());
  Size.AddFloat(XTag.toString(), Grid.Layer.Center.Size.X);
  Size.AddFloat(YTag.toString(), Grid.Layer.Center.Size.Y);
  TSonTag& Count = Layer.CreateTag(CountTag.toString());
  Count.AddInt(XTag.toString(), Grid.Layer.Count.X);
  Count.AddInt(YTag.toString(), Grid.Layer.Count.Y);
  TSonTag& Offset = Layer.CreateTag(OffsetTag.toString());
  Offset.AddFloat(XTag.toString(), Grid.Layer.Offset.X);
  Offset.AddFloat(YTag.toString(), Grid.Layer.Offset.Y);
}

bool CollageGridLoadFromTag(TGR32_CollageGridGenerate& Grid, const TSonTag& Root, QString* Error) {
  if (Root.Name() != CollageGridRootName) {
    SetError(Error, QStringLiteral("not a grid template (root \"%1\")").arg(Root.Name()));
    return false;
  }
  // Read into a copy, so that a bad value late in the file cannot leave half-changed settings.
  TGR32_CollageGridGenerate Copy = Grid;
  TGridReader Reader(Copy);
  try {
    Reader.Root(Root);
  } catch (const EConvertError& E) {
    SetError(Error, QString::fromStdString(E.what()));
    return false;
  }
  // A tree with no children, or with only unknown ones, reads nothing and is refused rather than
  // reported as a successful load that changed nothing.
  if (Reader.Read() == 0) {
    SetError(Error, QStringLiteral("the grid template holds no settings"));
    return false;
  }
  Grid = Copy;
  return true;
}

bool CollageGridLoadFromFile(TGR32_CollageGridGenerate& Grid, const QString& FileName, QString* Error) {
  TSonTag Root;
  TSonLimits Limits;
  Limits.MaxBytes = MaxFileBytes;
  // The template nests five tags deep from the root (Root, Layer, Center, Size, X) and holds about
  // twenty tags, well inside these limits.
  Limits.MaxDepth = 8;
  Limits.MaxNodes = 1000;
  if (!LoadSonFile(FileName, Root, Error, Limits)) return false;
  return CollageGridLoadFromTag(Grid, Root, Error);
}

bool CollageGridSaveToFile(const TGR32_CollageGridGenerate& Grid, const QString& FileName, QString* Error) {
  // Checked before anything is written, so a refused grid leaves an existing file at FileName
  // untouched.
  if (const QString Why = CheckGrid(Grid); !Why.isEmpty()) {
    SetError(Error, Why);
    return false;
  }
  TSonTag Root;
  CollageGridSaveToTag(Grid, Root);
  return SaveSonFile(FileName, Root, Error);
}

}  // namespace mozaro
