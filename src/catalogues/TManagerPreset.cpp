/*
 * Keeps the preset catalogue: four owned lists of page, units, quality and orientation entries,
 * each entry made through its type's Create, which passes it to the manager's Adopt for the
 * matching list. A page names its units, quality and orientation by caption; FindUnits,
 * FindQuality and FindOrientation resolve those captions, and ReadPageFormat uses them to fill a
 * TGR32_PageFormat. LoadSon clears everything and sends each root section to its loader, which
 * checks each entry on a local copy before creating the owned one. SaveSon writes the four
 * sections back in a fixed order through SaveCatalogueFile. ManagerPreset gives one shared
 * instance.
 */
#include "catalogues/TManagerPreset.h"

#include "catalogues/CatalogueFiles.h"
#include "raster/EGR32_QvoException.h"
#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace mozaro {

namespace {

/// A preset's width or height: a finite number above zero, blanks around it allowed.
std::optional<float> PresetLength(const QString& Text) {
  // Blanks around the number are allowed ("  210 " reads as 210); the negated comparison refuses
  // zero, negatives and NaN alike.
  const std::optional<float> V = TrySonToFloat(QStringView(Text).trimmed());
  if (!V || !(*V > 0)) return std::nullopt;
  return V;
}

bool ValidUnits(int32_t V) {
  // The check accepts every value from pfuPx to pfuInch inclusive, so it relies on the enum's
  // valid values lying in that range.
  return V >= int32_t(TGR32_PageFormatUnits::pfuPx) && V <= int32_t(TGR32_PageFormatUnits::pfuInch);
}

bool ValidOrientation(int32_t V) {
  return V >= int32_t(TGR32_PageFormatOrientation::pfoLandscape) &&
         V <= int32_t(TGR32_PageFormatOrientation::pfoPortrait);
}

// Both bounds are inclusive: MinQuality and MaxQuality themselves pass.
bool ValidQuality(float V) { return V >= TManagerPreset::MinQuality && V <= TManagerPreset::MaxQuality; }

/// Why an entry is skipped; logged with the file and the entry's position in its section.
void WarnSkipped(const QString& File, QStringView Kind, int Index, const QString& Reason) {
  // Index is zero-based, so the first entry of a section is logged as "entry 1".
  qWarning("Preset file \"%s\": %s entry %d skipped: %s", qUtf8Printable(File), qUtf8Printable(Kind.toString()),
           Index + 1, qUtf8Printable(Reason));
}

QString BadValue(QStringView Tag, const QString& Value) {
  // The value is cut to 80 characters so that one long bad value cannot flood the log.
  return QStringLiteral("\"%1\" has the value \"%2\"").arg(Tag, Value.left(80));
}

template <typename T>
bool DeleteFrom(std::vector<std::unique_ptr<T>>& Items, const T* Entry) {
  // Entries are matched by address. A pointer not held by this list finds nothing and returns
  // false; a match is erased, which destroys the entry.
  const auto It = std::find_if(Items.begin(), Items.end(), [&](const auto& P) { return P.get() == Entry; });
  if (It == Items.end()) return false;
  Items.erase(It);
  return true;
}

template <typename T>
const T* FindLast(const TManagerPresetList<T>& List, QStringView Caption) {
  // The scan runs to the end, so the last entry with the caption wins: with two "mm" units
  // entries, the later one is used.
  const T* Found = nullptr;
  for (const T& Entry : List)
    if (Entry.Caption() == Caption) Found = &Entry;
  return Found;
}

}  // namespace

// ---------------------------------------------------------------- entries

TManagerPagePreset& TManagerPagePreset::Create(TManagerPreset* Manager) {
  // A null manager throws rather than making an entry that no list owns.
  if (!Manager) throw EGR32_QvoException("Bad constructor from \"TManagerPagePreset.Create\"");
  // The entry goes to Adopt inside a unique_ptr, and the reference returned is to the entry the
  // manager now holds.
  return Manager->Adopt(Manager->FPage, std::unique_ptr<TManagerPagePreset>(new TManagerPagePreset(Manager)));
}

TManagerUnitsPreset& TManagerUnitsPreset::Create(TManagerPreset* Manager) {
  if (!Manager) throw EGR32_QvoException("Bad constructor from \"TManagerUnitsPreset.Create\"");
  return Manager->Adopt(Manager->FUnits, std::unique_ptr<TManagerUnitsPreset>(new TManagerUnitsPreset(Manager)));
}

TManagerQualityPreset& TManagerQualityPreset::Create(TManagerPreset* Manager) {
  if (!Manager) throw EGR32_QvoException("Bad constructor from \"TManagerQualityPreset.Create\"");
  return Manager->Adopt(Manager->FQuality, std::unique_ptr<TManagerQualityPreset>(new TManagerQualityPreset(Manager)));
}

TManagerOrientationPreset& TManagerOrientationPreset::Create(TManagerPreset* Manager) {
  if (!Manager) throw EGR32_QvoException("Bad constructor from \"TManagerOrientationPreset.Create\"");
  return Manager->Adopt(Manager->FOrientation,
                        std::unique_ptr<TManagerOrientationPreset>(new TManagerOrientationPreset(Manager)));
}

bool TManagerPagePreset::ReadPageFormat(TGR32_PageFormat& Format) const {
  // Both sizes are checked before anything is set, so a bad preset never leaves a half-filled format.
  const std::optional<float> W = PresetLength(FWidth);
  const std::optional<float> H = PresetLength(FHeight);
  if (!W || !H) return false;

  // Rebuilding is switched off while the setters below run, and TRestore puts back the earlier
  // state on any exit, a throw included, rather than forcing it on.
  const bool Enable = Format.RebuildEnable();
  Format.SetRebuildEnable(false);
  struct TRestore {
    TGR32_PageFormat& F;
    bool E;
    ~TRestore() { F.SetRebuildEnable(E); }
  } Restore{Format, Enable};

  Format.SetWidth(*W);
  Format.SetHeight(*H);
  // Units, quality and orientation are optional. A caption that names no entry, or an entry out of
  // range, leaves the format's current value; only width and height are required.
  if (const TManagerUnitsPreset* U = FManager->FindUnits(FUnits); U && ValidUnits(int32_t(U->Value())))
    Format.SetUnits(U->Value());
  if (const TManagerQualityPreset* Q = FManager->FindQuality(FQuality); Q && ValidQuality(Q->Value()))
    Format.SetQuality(Q->Value());
  if (const TManagerOrientationPreset* O = FManager->FindOrientation(FOrientation);
      O && ValidOrientation(int32_t(O->Value())))
    Format.SetOrientation(O->Value());
  return true;
}

// ---------------------------------------------------------------- catalogue

TManagerPreset::~TManagerPreset() { Clear(); }

void TManagerPreset::Clear() {
  // Clearing destroys the entries, so any pointer or reference to them held elsewhere is no longer
  // usable.
  FPage.FItems.clear();
  FUnits.FItems.clear();
  FQuality.FItems.clear();
  FOrientation.FItems.clear();
}

bool TManagerPreset::Delete(const TManagerPagePreset* Entry) { return DeleteFrom(FPage.FItems, Entry); }
bool TManagerPreset::Delete(const TManagerUnitsPreset* Entry) { return DeleteFrom(FUnits.FItems, Entry); }
bool TManagerPreset::Delete(const TManagerQualityPreset* Entry) { return DeleteFrom(FQuality.FItems, Entry); }
bool TManagerPreset::Delete(const TManagerOrientationPreset* Entry) { return DeleteFrom(FOrientation.FItems, Entry); }

void TManagerPreset::Assign(const TManagerPreset& Source) {
  // Without this guard, Clear would empty Source before its entries were copied.
  if (&Source == this) return;
  Clear();
  FName = Source.FName;
  for (const TManagerPagePreset& S : Source.Page()) {
    // Fields are copied into new entries, so a page's units, quality and orientation still name
    // their entries by caption in the copy.
    TManagerPagePreset& P = TManagerPagePreset::Create(this);
    P.FGroup = S.FGroup;
    P.FCaption = S.FCaption;
    P.FWidth = S.FWidth;
    P.FHeight = S.FHeight;
    P.FUnits = S.FUnits;
    P.FQuality = S.FQuality;
    P.FOrientation = S.FOrientation;
  }
  for (const TManagerUnitsPreset& S : Source.Units()) {
    TManagerUnitsPreset& U = TManagerUnitsPreset::Create(this);
    U.FCaption = S.FCaption;
    U.FValue = S.FValue;
  }
  for (const TManagerQualityPreset& S : Source.Quality()) {
    TManagerQualityPreset& Q = TManagerQualityPreset::Create(this);
    Q.FCaption = S.FCaption;
    Q.FValue = S.FValue;
  }
  for (const TManagerOrientationPreset& S : Source.Orientation()) {
    TManagerOrientationPreset& O = TManagerOrientationPreset::Create(this);
    O.FCaption = S.FCaption;
    O.FValue = S.FValue;
  }
}

const TManagerUnitsPreset* TManagerPreset::FindUnits(QStringView Caption) const { return FindLast(FUnits, Caption); }
const TManagerQualityPreset* TManagerPreset::FindQuality(QStringView Caption) const {
  return FindLast(FQuality, Caption);
}
const TManagerOrientationPreset* TManagerPreset::FindOrientation(QStringView Caption) const {
  return FindLast(FOrientation, Caption);
}

// ---------------------------------------------------------------- persistence

bool TManagerPreset::LoadSon(const QString& Name) {
  // The catalogue is emptied before reading, so a failed read leaves it empty rather than holding
  // the old entries.
  Clear();
  FLastError.clear();
  TSonTag Root;
  QString Error;
  if (!LoadSonFile(Name, RootTag.toString(), Root, &Error, SettingsSonLimits())) {
    FLastError = Error.isEmpty() ? QStringLiteral("%1: not readable").arg(Name) : Error;
    qWarning("Preset file not loaded: %s", qUtf8Printable(FLastError));
    // The result is true even when the file could not be read; only FLastError and the log tell a
    // failed read apart.
    return true;
  }
  // FName is set only after a good read; Clear does not touch it, so after a failure it keeps its
  // previous value.
  FName = Name;
  LoadSonTags(Root);
  return true;
}

bool TManagerPreset::SaveSon(const QString& Name) {
  // An empty Name saves back to the file last loaded.
  const QString Target = Name.isEmpty() ? FName : Name;
  FLastError.clear();
  if (Target.isEmpty()) {
    FLastError = QStringLiteral("no file name");
    return false;
  }
  TSonTag Root(RootTag.toString());
  SaveSonTags(Root);
  // On failure SaveCatalogueFile writes its reason into FLastError.
  return SaveCatalogueFile(Target, Root, &FLastError);
}

void TManagerPreset::LoadSonTags(const TSonTag& Root) {
  // Sections are handled in file order, and a repeated section adds to the same list. Unknown
  // sections go to LoadSonTagsUnknown, which does nothing here, so they are dropped.
  for (const TSonTag& Section : Root) {
    if (Section.Name() == PagePresetTag)
      LoadPages(Section);
    else if (Section.Name() == UnitsPresetTag)
      LoadUnits(Section);
    else if (Section.Name() == QualityPresetTag)
      LoadQualities(Section);
    else if (Section.Name() == OrientationPresetTag)
      LoadOrientations(Section);
    else
      LoadSonTagsUnknown(Section);
  }
}

// Each entry is read completely before it joins its list: a value that does not convert, or a
// vocabulary value out of range, drops that entry alone (logged) and loading goes on.

void TManagerPreset::LoadPages(const TSonTag& Section) {
  int Index = -1;
  for (const TSonTag& Entry : Section) {
    // Children other than Page are skipped before Index grows, so the logged position counts Page
    // entries only.
    if (Entry.Name() != PageTag) continue;
    ++Index;
    // A local entry outside the lists collects the values, so a rejected entry never reaches
    // FPage.
    TManagerPagePreset P(this);
    QString Reason;
    for (const TSonTag& Tag : Entry) {
      if (Tag.Name() == GroupTag) {
        // A bad group records a reason, but the other tags are still read; a repeated tag keeps
        // its last value.
        if (const auto V = TrySonToInt(Tag.Value()))
          P.FGroup = *V;
        else
          Reason = BadValue(GroupTag, Tag.Value());
      } else if (Tag.Name() == CaptionTag) {
        P.FCaption = Tag.Value();
      } else if (Tag.Name() == WidthTag) {
        P.FWidth = Tag.Value();
      } else if (Tag.Name() == HeightTag) {
        P.FHeight = Tag.Value();
      } else if (Tag.Name() == UnitsTag) {
        P.FUnits = Tag.Value();
      } else if (Tag.Name() == QualityTag) {
        P.FQuality = Tag.Value();
      } else if (Tag.Name() == OrientationTag) {
        P.FOrientation = Tag.Value();
      }
    }
    // Width is checked only when no reason is recorded yet, so the log names the first problem
    // found. Units, quality and orientation captions are not checked here; ReadPageFormat ignores
    // the ones that resolve to nothing.
    if (Reason.isEmpty() && !PresetLength(P.FWidth)) Reason = BadValue(WidthTag, P.FWidth);
    if (Reason.isEmpty() && !PresetLength(P.FHeight)) Reason = BadValue(HeightTag, P.FHeight);
    if (!Reason.isEmpty()) {
      WarnSkipped(FName, PageTag, Index, Reason);
      continue;
    }
    // Only a checked entry is created in the list; its values are moved over from the local copy.
    TManagerPagePreset& Added = TManagerPagePreset::Create(this);
    Added.FGroup = P.FGroup;
    Added.FCaption = std::move(P.FCaption);
    Added.FWidth = std::move(P.FWidth);
    Added.FHeight = std::move(P.FHeight);
    Added.FUnits = std::move(P.FUnits);
    Added.FQuality = std::move(P.FQuality);
    Added.FOrientation = std::move(P.FOrientation);
  }
}

template <typename TEntry, typename TValue, typename FParse>
void TManagerPreset::LoadCaptionValues(const TSonTag& Section, QStringView EntryTag, std::optional<TValue> Default,
                                       FParse Parse) {
  int Index = -1;
  for (const TSonTag& Entry : Section) {
    if (Entry.Name() != EntryTag) continue;
    ++Index;
    QString Caption;
    // A missing Value tag keeps Default: pfuPx for units, pfoLandscape for orientation, and none
    // for quality.
    std::optional<TValue> Value = Default;
    QString Reason;
    for (const TSonTag& Tag : Entry) {
      if (Tag.Name() == CaptionTag) {
        Caption = Tag.Value();
      } else if (Tag.Name() == ValueTag) {
        // With repeated Value tags, the last good one gives the value, but any bad one leaves its
        // reason set and the entry is dropped.
        if (const std::optional<TValue> V = Parse(Tag.Value()))
          Value = *V;
        else
          Reason = BadValue(ValueTag, Tag.Value());
      }
    }
    // An entry without a default needs its value: a resolution entry without one would give pages of 0 dpi.
    if (Reason.isEmpty() && !Value) Reason = QStringLiteral("no \"Value\"");
    if (!Reason.isEmpty()) {
      WarnSkipped(FName, EntryTag, Index, Reason);
      continue;
    }
    // TEntry::Create hands the entry to the list that matches its type.
    TEntry& Added = TEntry::Create(this);
    Added.FCaption = std::move(Caption);
    Added.FValue = *Value;
  }
}

void TManagerPreset::LoadUnits(const TSonTag& Section) {
  // A units value must be an integer in the ValidUnits range; a missing one means pixels.
  LoadCaptionValues<TManagerUnitsPreset>(
      Section, UnitsTag, std::optional(TGR32_PageFormatUnits::pfuPx),
      [](const QString& Text) -> std::optional<TGR32_PageFormatUnits> {
        const auto V = TrySonToInt(Text);
        if (!V || !ValidUnits(*V)) return std::nullopt;
        return static_cast<TGR32_PageFormatUnits>(*V);
      });
}

void TManagerPreset::LoadQualities(const TSonTag& Section) {
  // Quality has no default, so an entry without a Value is dropped by the check above.
  LoadCaptionValues<TManagerQualityPreset>(Section, QualityTag, std::optional<float>(),
                                           [](const QString& Text) -> std::optional<float> {
                                             const auto V = TrySonToFloat(Text);
                                             if (!V || !ValidQuality(*V)) return std::nullopt;
                                             return float(*V);
                                           });
}

void TManagerPreset::LoadOrientations(const TSonTag& Section) {
  LoadCaptionValues<TManagerOrientationPreset>(
      Section, OrientationTag, std::optional(TGR32_PageFormatOrientation::pfoLandscape),
      [](const QString& Text) -> std::optional<TGR32_PageFormatOrientation> {
        const auto V = TrySonToInt(Text);
        if (!V || !ValidOrientation(*V)) return std::nullopt;
        return static_cast<TGR32_PageFormatOrientation>(*V);
      });
}

void TManagerPreset::SaveSonTags(TSonTag& Root) const {
  // All four sections are written, even empty ones, in the order pages, units, quality,
  // orientation. Page references are saved as their caption text, so unresolved captions come back
  // unchanged.
  TSonTag& Pages = Root.CreateTag(PagePresetTag.toString());
  for (const TManagerPagePreset& P : FPage) {
    TSonTag& T = Pages.CreateTag(PageTag.toString());
    T.AddInt(GroupTag.toString(), P.Group());
    T.Add(CaptionTag.toString(), P.Caption());
    T.Add(WidthTag.toString(), P.Width());
    T.Add(HeightTag.toString(), P.Height());
    T.Add(UnitsTag.toString(), P.Units());
    T.Add(QualityTag.toString(), P.Quality());
    T.Add(OrientationTag.toString(), P.Orientation());
  }
  TSonTag& Units = Root.CreateTag(UnitsPresetTag.toString());
  for (const TManagerUnitsPreset& U : FUnits) {
    TSonTag& T = Units.CreateTag(UnitsTag.toString());
    T.Add(CaptionTag.toString(), U.Caption());
    // The enum is written as its number, which LoadUnits reads back with TrySonToInt and the same
    // range check.
    T.AddOrdinal(ValueTag.toString(), U.Value());
  }
  TSonTag& Qualities = Root.CreateTag(QualityPresetTag.toString());
  for (const TManagerQualityPreset& Q : FQuality) {
    TSonTag& T = Qualities.CreateTag(QualityTag.toString());
    T.Add(CaptionTag.toString(), Q.Caption());
    T.AddFloat(ValueTag.toString(), Q.Value());
  }
  TSonTag& Orientations = Root.CreateTag(OrientationPresetTag.toString());
  for (const TManagerOrientationPreset& O : FOrientation) {
    TSonTag& T = Orientations.CreateTag(OrientationTag.toString());
    T.Add(CaptionTag.toString(), O.Caption());
    T.AddOrdinal(ValueTag.toString(), O.Value());
  }
  SaveSonTagsUnknown(Root);
}

// Both hooks do nothing here, so unknown sections read by LoadSonTags are not written back by
// SaveSonTags.
void TManagerPreset::LoadSonTagsUnknown(const TSonTag&) {}
void TManagerPreset::SaveSonTagsUnknown(TSonTag&) const {}

TManagerPreset& ManagerPreset() {
  // A function-local static is made on the first call, with initialisation that is thread-safe
  // under C++11, and lives until the program exits.
  static TManagerPreset Instance;
  return Instance;
}

}  // namespace mozaro
