// Random document operations through the engine's public API, and a checker that runs them with
// undo and redo interleaved and compares the saved project tree against the states it recorded.
// Shared by the undo property test and the history-sequence fuzz target.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <algorithm>
#include <QList>

#include "components/TGR32_Curve.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_FilterRegister.h"
#include "components/TGR32_OvalShape.h"
#include "components/TGR32_RectangleShape.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_Text.h"
#include "engine/TGR32_ClipartLayer.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_CurveLayer.h"
#include "engine/TGR32_ImageLayer.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/TGR32_TextLayer.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "history/TGR32_History.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro::test {

// ---------------------------------------------------------------- choices

/// Where the operations take their decisions from.
class TChoices {
 public:
  virtual ~TChoices() = default;
  /// A value in Lo … Hi (both included; Lo when Hi < Lo).
  virtual int Int(int Lo, int Hi) = 0;
  /// No decisions left (a fuzz input is used up); the sequence should end.
  virtual bool Exhausted() const { return false; }

  bool Coin() { return Int(0, 1) == 1; }
  float Real(float Lo, float Hi) { return Lo + (Hi - Lo) * float(Int(0, 1000)) / 1000.0f; }
  TColor32 Color() {
    static const TColor32 Special[] = {0xFFFFFFFFu, 0xFF000000u, 0x00000000u, 0xFF3366CCu};
    return Coin() ? Special[Int(0, 3)] : TColor32(uint32_t(Int(0, 0xFFFF)) << 16 | uint32_t(Int(0, 0xFFFF)));
  }
  template <typename T>
  T* Pick(const std::vector<T*>& Items) {
    return Items.empty() ? nullptr : Items[size_t(Int(0, int(Items.size()) - 1))];
  }
};

/// Decisions from a seeded generator (reproducible from the seed).
class TSeededChoices final : public TChoices {
 public:
  explicit TSeededChoices(uint32_t Seed) : FRandom(Seed) {}
  int Int(int Lo, int Hi) override {
    return Hi <= Lo ? Lo : std::uniform_int_distribution<int>(Lo, Hi)(FRandom);
  }

 private:
  std::mt19937 FRandom;
};

/// Decisions read from bytes: one byte for small ranges, two for larger ones; Lo once used up.
class TByteChoices final : public TChoices {
 public:
  TByteChoices(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  int Int(int Lo, int Hi) override {
    if (Hi <= Lo) return Lo;
    const uint32_t Range = uint32_t(int64_t(Hi) - Lo) + 1;
    uint32_t V = Next();
    if (Range > 256) V = V << 8 | Next();
    if (Range > 65536) V = V << 8 | Next();
    return int(int64_t(Lo) + V % Range);
  }
  bool Exhausted() const override { return FPos >= FSize; }

 private:
  uint32_t Next() { return FPos < FSize ? FData[FPos++] : 0; }
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// ---------------------------------------------------------------- snapshots

/// Removes from a stretched text layer's tree the font size and scale that rendering refits to the
/// layer's target (derived values, never recorded: they follow the renders that ran).
inline void DropRefittedFont(TSonTag& Layer) {
  const TSonTag* Stretch = Layer.FindTag(TGR32_TextLayer::StretchTag);
  TSonTag* Text = Layer.FindTag(TGR32_TextLayer::TextTag);
  if (!Stretch || !Text || !Stretch->ValueBool()) return;
  for (QStringView Name : {TGR32_Text::FontHeightTag, TGR32_Text::FontScaleTag})
    while (const TSonTag* Derived = Text->FindTag(Name)) Text->DeleteTag(Derived);
}

/// The project's saved tree as file bytes. The "ActivePage" value is left out (the active page is
/// the view's choice, not a recorded change), the stored file names, which are new on every save,
/// are replaced by the order of their first appearance, and the font fitted to a stretched text's
/// target is left out (DropRefittedFont).
/// The sequences' photo: a 16 × 12 opaque blue PNG written into Folder; empty when it cannot be written.
inline QString WriteSequencePhoto(const QString& Folder) {
  QImage I(16, 12, QImage::Format_ARGB32);
  I.fill(0xFF336699u);
  const QString Path = Folder + QStringLiteral("/photo.png");
  return I.save(Path) ? Path : QString();
}

inline QByteArray ProjectSnapshot(TGR32_CoreProject& Project) {
  TSonTag Root(QString::fromLatin1(Project.ClassName().data(), qsizetype(Project.ClassName().size())));
  Project.SaveSonTags(Root);
  QMap<QString, QString> Seen;
  auto Normalise = [&Seen](auto&& Self, TSonTag& Tag) -> void {
    if (Tag.Name() == u"Name" && !Tag.Value().isEmpty()) {
      if (!Seen.contains(Tag.Value())) Seen.insert(Tag.Value(), QStringLiteral("#%1").arg(Seen.size() + 1));
      Tag.SetValue(Seen.value(Tag.Value()));
    }
    if (Tag.Name() == u"ActivePage") Tag.SetValue(QString());
    DropRefittedFont(Tag);
    for (TSonTag& Child : Tag) Self(Self, Child);
  };
  Normalise(Normalise, Root);
  QByteArray Bytes;
  if (!SaveSonBytes(Root, Bytes)) Bytes = "<unsaveable>";
  return Bytes;
}

/// The lines around the first line where the two trees differ.
inline std::string TreeDifference(const QByteArray& Expected, const QByteArray& Actual) {
  const QList<QByteArray> A = Expected.split('\n'), B = Actual.split('\n');
  qsizetype First = 0;
  while (First < A.size() && First < B.size() && A[First] == B[First]) ++First;
  std::string Out;
  for (const auto* Side : {&A, &B}) {
    Out += Side == &A ? "--- expected\n" : "--- actual\n";
    for (qsizetype I = std::max<qsizetype>(0, First - 6); I < std::min(Side->size(), First + 4); ++I)
      Out += (I == First ? "> " : "  ") + Side->at(I).toStdString() + "\n";
  }
  return Out;
}

// ---------------------------------------------------------------- operations

/// Applies random document operations to a project, each as one history entry (or none when it
/// changes nothing). Needs a project with its classes and filters registered and a history that
/// records; Image is a small picture file the image layers use.
class TUndoOperations {
 public:
  TUndoOperations(TGR32_CoreProject& Project, TChoices& Choices, QString Image)
      : FProject(Project), FChoices(Choices), FImage(std::move(Image)) {}

  std::vector<TGR32_CorePage*> LivePages() const {
    std::vector<TGR32_CorePage*> Out;
    for (const auto& P : FProject.Pages())
      if (!P->Deleted()) Out.push_back(P.get());
    return Out;
  }
  static std::vector<TGR32_CoreLayer*> LiveLayers(TGR32_CorePage& Page) {
    std::vector<TGR32_CoreLayer*> Out;
    for (int I = 0; I < Page.Layers().Count(); ++I)
      if (auto* L = dynamic_cast<TGR32_CoreLayer*>(Page.Layers().Items(I)); L && !L->Deleted()) Out.push_back(L);
    return Out;
  }

  /// Whether operations may change the order of pages, layers and filters (on by default).
  void SetReorder(bool Value) { FReorder = Value; }

  /// One operation; returns its name for failure messages.
  std::string Step() {
    TChoices& C = FChoices;
    TGR32_CorePage* Page = WorkPage();
    if (!Page) return PageAdd();
    TGR32_CoreLayer* Layer = C.Pick(LiveLayers(*Page));
    const int Kind = C.Int(0, 21);
    if (!Layer && Kind < 14) return LayerAdd(*Page);
    if (!FReorder && Kind == 8) return Move(*Layer);
    if (!FReorder && Kind == 18) return PageFill(*Page);
    switch (Kind) {
      case 0: case 1: case 2: return LayerAdd(*Page);
      case 3: Layer->Delete(); return "LayerDelete";
      case 4: return Move(*Layer);
      case 5: return Resize(*Layer);
      case 6: Layer->SetAngle(C.Int(0, 3) == 0 ? float(C.Int(0, 3) * 90) : C.Real(-400, 400)); return "Rotate";
      case 7: return LayerProperties(*Layer);
      case 8: return Order(*Layer);
      case 9: return FilterAdd(*Layer);
      case 10: return FilterChange(*Layer);
      case 11: return Shadow(*Layer);
      case 12: return Group(*Page);
      case 13: return KindProperties(*Layer);
      case 14: return PageAdd();
      case 15: return PageDelete();
      case 16: return PageFormat(*Page);
      case 17: return PageFill(*Page);
      case 18: Page->SetIndex(C.Int(0, FProject.Pages().Count())); return "PageIndex";
      case 19: return Activate();
      case 20: return FChoices.Coin() ? Drag() : (FProject.Paint(), "Paint");
      default: Page->SetCaption(Caption()); return "PageCaption";
    }
  }

 private:
  QString Caption() {
    static const char* const Words[] = {"Cover", "Страница", " blank ", "tab\there", "", "<&\">", "Twin"};
    return QString::fromUtf8(Words[FChoices.Int(0, 6)]) + QString::number(FChoices.Int(0, 9));
  }

  /// The active page when it is live, otherwise any live page.
  TGR32_CorePage* WorkPage() {
    TGR32_CorePage* A = FProject.ActivePage();
    if (A && !A->Deleted() && FChoices.Int(0, 3) > 0) return A;
    return FChoices.Pick(LivePages());
  }

  std::string LayerAdd(TGR32_CorePage& Page) {
    // Bounded documents keep every step's snapshot cheap.
    if (Page.Layers().Count() >= 12) return PageFill(Page);
    static const QStringView Classes[] = {u"TGR32_CoreLayer",   u"TGR32_ImageLayer", u"TGR32_ClipartLayer",
                                          u"TGR32_PictureLayer", u"TGR32_TextLayer",  u"TGR32_ShapeLayer",
                                          u"TGR32_CurveLayer",  u"TGR32_CropLayer"};
    const QStringView Class = Classes[FChoices.Int(0, 7)];
    // Creating and setting up a layer is one step for the user (one entry), as in the editor.
    THistoryChangeScope Change(FProject.History());
    auto* L = dynamic_cast<TGR32_CoreLayer*>(Page.Layers().CreateLayer(Class));
    if (!L) return "LayerAdd(unregistered)";
    L->SetCaption(Caption());
    if (FChoices.Coin()) {
      L->LocationDefault();
    } else {
      const float W = float(Page.Width()), H = float(Page.Height());
      L->SetLocation(TFloatRect{FChoices.Real(-0.2f, 0.8f) * W, FChoices.Real(-0.2f, 0.8f) * H,
                                FChoices.Real(0.2f, 1.2f) * W, FChoices.Real(0.2f, 1.2f) * H});
    }
    if (auto* P = dynamic_cast<TGR32_PictureLayer*>(L)) {
      P->Picture().SetName(FImage);
    } else if (auto* A = dynamic_cast<TGR32_ClipartLayer*>(L)) {
      A->Picture().SetName(FImage);
    } else if (auto* T = dynamic_cast<TGR32_TextLayer*>(L)) {
      T->Text().SetText(Caption());
    } else if (auto* S = dynamic_cast<TGR32_ShapeLayer*>(L)) {
      switch (FChoices.Int(0, 2)) {
        case 0: S->Shape().CreateBuilder<TGR32_RectangleShape>(); break;
        case 1: S->Shape().CreateBuilder<TGR32_OvalShape>(); break;
        default: S->Shape().CreateBuilder<TGR32_StarShape>(); break;
      }
      S->Shape().SetFillSolid(FChoices.Color());
    } else if (auto* V = dynamic_cast<TGR32_CurveLayer*>(L)) {
      TArrayOfFloatPoint Points;
      for (int I = FChoices.Int(2, 6); I > 0; --I) Points.push_back(TFloatPoint{FChoices.Real(0, 200), FChoices.Real(0, 200)});
      V->Curve().SetPoints(Points, FChoices.Coin());
    }
    Change.Commit();
    return "LayerAdd(" + Class.toString().toStdString() + ")";
  }

  std::string Move(TGR32_CoreLayer& L) {
    TFloatRect R = L.Location();
    const float Dx = FChoices.Real(-100, 100), Dy = FChoices.Real(-100, 100);
    L.SetLocation(TFloatRect{R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy});
    return "Move";
  }

  std::string Resize(TGR32_CoreLayer& L) {
    const TFloatRect R = L.Location();
    const float S = FChoices.Real(0.2f, 3.0f), Cx = (R.Left + R.Right) / 2, Cy = (R.Top + R.Bottom) / 2;
    // Now and then a mirror: one side dragged over the other.
    const float Mx = FChoices.Int(0, 5) == 0 ? -1.0f : 1.0f;
    L.SetLocation(TFloatRect{Cx + (R.Left - Cx) * S * Mx, Cy + (R.Top - Cy) * S, Cx + (R.Right - Cx) * S * Mx,
                             Cy + (R.Bottom - Cy) * S});
    return "Resize";
  }

  std::string LayerProperties(TGR32_CoreLayer& L) {
    switch (FChoices.Int(0, 3)) {
      case 0: L.SetCaption(Caption()); return "Caption";
      case 1: L.SetLock(!L.Lock()); return "Lock";
      case 2: L.SetMasterAlpha(uint32_t(FChoices.Int(0, 255))); return "MasterAlpha";
      default: {
        // A dialog that sets several properties at once: one entry.
        THistoryChangeScope Change(FProject.History());
        L.SetCaption(Caption());
        L.SetMasterAlpha(uint32_t(FChoices.Int(0, 255)));
        L.SetAngle(FChoices.Real(0, 360));
        Change.Commit();
        return "Properties";
      }
    }
  }

  std::string KindProperties(TGR32_CoreLayer& L) {
    if (auto* P = dynamic_cast<TGR32_PictureLayer*>(&L)) {
      switch (FChoices.Int(0, 4)) {
        case 0: P->SetOrder(TGR32_PictureLayerOrder(FChoices.Int(0, 1))); return "PictureOrder";
        case 1: P->SetAutoCrop(FChoices.Coin()); return "PictureAutoCrop";
        case 2: {
          const float X = FChoices.Real(0, 0.5f), Y = FChoices.Real(0, 0.5f);
          P->SetCropRect(TFloatRect{X, Y, X + FChoices.Real(0.1f, 0.5f), Y + FChoices.Real(0.1f, 0.5f)});
          return "PictureCrop";
        }
        case 3: P->SetContureEnable(FChoices.Coin()); return "PictureConture";
        default: P->SetContureColor(FChoices.Color()); return "PictureContureColor";
      }
    }
    if (auto* I = dynamic_cast<TGR32_ImageLayer*>(&L)) {
      if (FChoices.Coin()) I->SetFlipX(!I->FlipX());
      else I->SetFlipY(!I->FlipY());
      return "Flip";
    }
    return Move(L);
  }

  std::string Shadow(TGR32_CoreLayer& L) {
    TGR32_SoftShadow& S = L.Shadow();
    switch (FChoices.Int(0, 3)) {
      case 0: S.SetEnable(!S.Enable()); return "ShadowEnable";
      case 1: S.SetAngle(FChoices.Real(-180, 180)); return "ShadowAngle";
      case 2: S.SetLength(FChoices.Real(0, 5)); return "ShadowLength";
      default: S.SetColor(FChoices.Color()); return "ShadowColor";
    }
  }

  std::string Order(TGR32_CoreLayer& L) {
    switch (FChoices.Int(0, 2)) {
      case 0: L.Up(); return "Up";
      case 1: L.Down(); return "Down";
      default: L.SetIndex(FChoices.Int(0, L.LayerCollection() ? L.LayerCollection()->Count() : 0)); return "LayerIndex";
    }
  }

  std::string FilterAdd(TGR32_CoreLayer& L) {
    const auto& Classes = FilterClasses();
    if (Classes.empty()) return "FilterAdd(none registered)";
    const auto& Class = Classes[size_t(FChoices.Int(0, int(Classes.size()) - 1))];
    L.Filters().Create(QString::fromLatin1(Class.Name.data(), qsizetype(Class.Name.size())));
    return "FilterAdd";
  }

  std::string FilterChange(TGR32_CoreLayer& L) {
    std::vector<TGR32_CoreFilter*> Live;
    for (int I = 0; I < L.Filters().Count(); ++I)
      if (!L.Filters().Items(I).Deleted()) Live.push_back(&L.Filters().Items(I));
    TGR32_CoreFilter* F = FChoices.Pick(Live);
    if (!F) return FilterAdd(L);
    switch (FChoices.Int(0, 2)) {
      case 0: F->Delete(); return "FilterDelete";
      case 1:
        if (!FReorder) return "FilterMove(off)";
        F->SetIndex(FChoices.Int(0, L.Filters().Count())); return "FilterMove";
      default: F->SetEnable(!F->Enable()); return "FilterEnable";
    }
  }

  std::string Group(TGR32_CorePage& Page) {
    if (FProject.ActivePage() != &Page) return "Group(not active)";
    const std::vector<TGR32_CoreLayer*> Layers = LiveLayers(Page);
    if (Layers.size() < 2) return "Group(too few)";
    FProject.ClearSelect();
    for (int N = FChoices.Int(2, 3), I = 0; I < N; ++I) FProject.SelectLayer(FChoices.Pick(Layers), I > 0);
    TGR32_TransformGroupLayer& Tool = FProject.TransformGroupLayer();
    if (FChoices.Coin()) {
      Tool.Aligned(TGR32_TransformGroupLayerAlignedMode(FChoices.Int(0, 7)));
      return "GroupAligned";
    }
    Tool.Centered(TGR32_TransformGroupLayerCenteredMode(FChoices.Int(0, 2)));
    return "GroupCentered";
  }

  std::string PageAdd() {
    if (FProject.Pages().Count() >= 6) return Activate();
    THistoryChangeScope Change(FProject.History());
    TGR32_CorePage& Page = FProject.Pages().CreatePage();
    if (FChoices.Coin()) Page.SetCaption(Caption());
    Change.Commit();
    return "PageAdd";
  }

  std::string PageDelete() {
    const std::vector<TGR32_CorePage*> Pages = LivePages();
    if (Pages.size() < 2 && FChoices.Int(0, 3) > 0) return PageAdd();
    if (TGR32_CorePage* P = FChoices.Pick(Pages)) P->Delete();
    return "PageDelete";
  }

  std::string PageFormat(TGR32_CorePage& Page) {
    // A new page size moves every layer by float arithmetic, and undo moves them back the same
    // way, which can end one unit in the last place off (see the keyed format test). Formats
    // change here only on pages without layers, so that the trees compare exactly.
    if (Page.Layers().Count() > 0) return PageFill(Page);
    TGR32_PageFormat& F = Page.PageFormat();
    switch (FChoices.Int(0, 4)) {
      case 0: F.SetWidth(float(FChoices.Int(50, 2000))); return "FormatWidth";
      case 1: F.SetHeight(float(FChoices.Int(50, 2000))); return "FormatHeight";
      case 2: F.SetUnits(TGR32_PageFormatUnits(FChoices.Int(0, 3))); return "FormatUnits";
      case 3: F.SetOrientation(TGR32_PageFormatOrientation(FChoices.Int(0, 1))); return "FormatOrientation";
      default: {
        static const float Dpi[] = {72, 96, 150, 300};
        F.SetQuality(Dpi[FChoices.Int(0, 3)]);
        return "FormatQuality";
      }
    }
  }

  std::string PageFill(TGR32_CorePage& Page) {
    switch (FChoices.Int(0, 4)) {
      case 0: Page.SetFillType(TGR32_PageFillType(FChoices.Int(0, 3))); return "FillType";
      case 1: Page.SetFillSolidColor(FChoices.Color()); return "FillColor";
      case 2: Page.SetContureEnable(!Page.ContureEnable()); return "PageConture";
      case 3: Page.SetContureSize(TRect{FChoices.Int(0, 20), FChoices.Int(0, 20), FChoices.Int(0, 20), FChoices.Int(0, 20)});
        return "PageContureSize";
      default: Page.FillPicture().SetName(FImage); return "FillPicture";
    }
  }

  /// A mouse drag across the view: presses a layer (or the group frame) and moves it, or
  /// starts nowhere. The tools record the release as one entry.
  std::string Drag() {
    FProject.Paint();
    const TRect R = FProject.GetPageRect(-1);
    if (R.Right <= R.Left || R.Bottom <= R.Top) return "Drag(no page)";
    const int X = FChoices.Int(R.Left, R.Right), Y = FChoices.Int(R.Top, R.Bottom);
    const int Dx = FChoices.Int(-40, 40), Dy = FChoices.Int(-40, 40);
    const TShiftState Shift = FChoices.Int(0, 3) == 0 ? TShiftState{TShiftStateItem::ssShift} : TShiftState{};
    FProject.MouseDown(TMouseButton::mbLeft, Shift, X, Y);
    FProject.MouseMove(Shift, X + Dx / 2, Y + Dy / 2);
    FProject.MouseMove(Shift, X + Dx, Y + Dy);
    FProject.MouseUp(TMouseButton::mbLeft, Shift, X + Dx, Y + Dy);
    return "Drag";
  }

  std::string Activate() {
    if (TGR32_CorePage* P = FChoices.Pick(LivePages())) FProject.SetActivePage(P);
    return "Activate";
  }

  TGR32_CoreProject& FProject;
  TChoices& FChoices;
  QString FImage;
  bool FReorder = true;
};

// ---------------------------------------------------------------- checker

/// Runs operations with undo and redo interleaved. It keeps the saved tree of every state the
/// history can reach (entry i applied = state i) and checks after each step that the history's
/// bounds hold, no change is left open, and the project equals the state at the history's index.
/// Returns the first violation, or an empty string.
class TUndoChecker {
 public:
  TUndoChecker(TGR32_CoreProject& Project, TChoices& Choices, QString Image)
      : FProject(Project), FChoices(Choices), FOperations(Project, Choices, std::move(Image)) {}

  /// Steps operations (or until the choices run out), then undoes all and redoes all.
  std::string Run(int Steps) {
    TGR32_History& H = FProject.History();
    FStates.assign(size_t(H.Index()) + 1, QByteArray());
    FStates.back() = ProjectSnapshot(FProject);
    FInitial = FStates.back();
    const bool Fresh = H.Index() == 0 && H.Count() == 0;
    for (int Step = 0; Step < Steps && !FChoices.Exhausted(); ++Step) {
      const int Action = FChoices.Int(0, 19);
      std::string Name;
      const int OldIndex = H.Index();
      if (Action < 2) {
        H.Undo();
        Name = "Undo";
        if (!Expect(H.Index() == std::max(0, OldIndex - 1), "undo moved the index wrongly", Step, Name)) break;
      } else if (Action < 4) {
        const bool Could = H.RedoEnable();
        H.Redo();
        Name = "Redo";
        if (!Expect(H.Index() == (Could ? OldIndex + 1 : OldIndex), "redo moved the index wrongly", Step, Name)) break;
      } else {
        std::vector<const TGR32_HistoryNote*> Applied;
        for (int I = 0; I < OldIndex; ++I) Applied.push_back(&H.Notes(I));
        Name = FOperations.Step();
        // Entries trimmed off the old end: the old position of the note now first. (Notes that stay
        // are the same objects, so their addresses cannot have been reused.)
        int Trimmed = OldIndex;
        for (int I = 0; I < OldIndex && H.Count() > 0; ++I)
          if (Applied[size_t(I)] == &H.Notes(0)) Trimmed = I;
        const int Added = H.Index() - (OldIndex - Trimmed);
        if (!Expect(Added == 0 || Added == 1, "an operation made more than one entry", Step, Name)) break;
        if (Added == 1) {
          // A new entry discards the redo states; entries trimmed off the old end take theirs along.
          FStates.resize(size_t(OldIndex) + 1);
          FStates.erase(FStates.begin(), FStates.begin() + Trimmed);
          if (Trimmed > 0) FTrimmed = true;
          FStates.push_back(ProjectSnapshot(FProject));
        } else {
          if (!Expect(Trimmed == 0, "entries were trimmed without a new one", Step, Name)) break;
          FStates.resize(std::min(FStates.size(), size_t(H.Count()) + 1));
        }
      }
      if (!CheckStep(Step, Name)) break;
    }
    if (!FFailure.empty()) return FFailure;
    while (H.UndoEnable()) {
      H.Undo();
      if (!CheckStep(-1, "UndoAll")) return FFailure;
    }
    if (Fresh && !FTrimmed && !Expect(H.Index() == 0 && ProjectSnapshot(FProject) == FInitial,
                         "undo-all did not give the initial project", -1, "UndoAll"))
      return FFailure;
    while (H.RedoEnable()) {
      H.Redo();
      if (!CheckStep(-1, "RedoAll")) return FFailure;
    }
    Expect(H.Index() == H.Count(), "redo-all did not reach the last entry", -1, "RedoAll");
    return FFailure;
  }

  TUndoOperations& Operations() { return FOperations; }
  /// Entries fell off the old end during the run.
  bool Trimmed() const { return FTrimmed; }
  /// The initial and the final (redo-all) project trees.
  const QByteArray& Initial() const { return FInitial; }
  QByteArray Final() const { return FStates.empty() ? QByteArray() : FStates.back(); }

 private:
  bool Expect(bool Ok, const char* What, int Step, const std::string& Name) {
    if (!Ok && FFailure.empty()) FFailure = std::string(What) + " at step " + std::to_string(Step) + " (" + Name + ")";
    return Ok;
  }

  bool CheckStep(int Step, const std::string& Name) {
    TGR32_History& H = FProject.History();
    FTrail += Name + " ";
    if (!Expect(H.Count() <= H.Depth(), "more entries than the depth", Step, Name)) return false;
    if (!Expect(H.Index() >= 0 && H.Index() <= H.Count(), "index outside 0 … count", Step, Name)) return false;
    if (!Expect(H.ChangeLevel() == 0 && !H.ChangingNote(), "a change was left open", Step, Name)) return false;
    if (!Expect(int(FStates.size()) == H.Count() + 1, "entries and recorded states disagree", Step, Name)) return false;
    const QByteArray Now = ProjectSnapshot(FProject);
    if (Now != FStates[size_t(H.Index())]) {
      Expect(false, "the project differs from the state recorded for this index", Step, Name);
      FFailure += "\nsteps: " + FTrail + "\n" + TreeDifference(FStates[size_t(H.Index())], Now);
      return false;
    }
    return true;
  }

  TGR32_CoreProject& FProject;
  TChoices& FChoices;
  TUndoOperations FOperations;
  std::vector<QByteArray> FStates;
  QByteArray FInitial;
  std::string FTrail;  // names of the steps so far
  bool FTrimmed = false;  // the oldest states are gone: undo-all cannot reach the initial one
  std::string FFailure;
};

}  // namespace mozaro::test
