// The page size dialog.
#include "app/dialogs/PageSize.h"

#include "app/dialogs/PageFormatGrid.h"
#include "app/view/RenderingOffScope.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/toolkit/DialogHistoryRun.h"
#include "app/toolkit/Hint.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/WindowTexts.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"

namespace mozaro::app {

// Walks the top-level widgets and returns the first TWProgressBar among them, or null when there
// is none; Apply then runs without a progress scope.
TWProgressBar* ProgramProgress() {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (auto* P = qobject_cast<TWProgressBar*>(W)) return P;
  return nullptr;
}

// FManager binds to the given catalogue or to ManagerPreset(), so a catalogue passed in must
// outlive the dialog. The order of the steps matters: the grid must exist before the connects, the
// texts must be loaded before the default captions are taken, and FillLists must run after that
// because it reads those defaults.
TWPageSize::TWPageSize(QWidget* Parent, const TManagerPreset* Manager)
    : QDialog(Parent), FManager(Manager ? *Manager : ManagerPreset()) {
  setObjectName(QStringLiteral("WPageSize"));
  setWindowTitle(QStringLiteral("Размер страницы"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  setMinimumSize(400, 300);

  // Creates the format fields (WEditPreset, WEditWidth, WEditUnits and the rest) that the connects
  // and texts below rely on.
  QGridLayout* Grid = MakePageFormatGrid(
      this, *this, {QStringLiteral("Ширина стриницы"), QStringLiteral("Высота стриницы"), QStringLiteral("Разрешение"), {},
                QStringLiteral("Единицы")});
  Grid->setColumnStretch(1, 1);

  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("ОК"), WOk, WCancel);

  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Grid);
  Layout->addStretch(1);
  Layout->addWidget(Buttons);
  resize(minimumSize());

  // A single-shot timer that Changed restarts on every edit, so Validate runs only once
  // ValidatorInterval (200 ms) has passed since the last change.
  WValidator = Named(new QTimer(this), "WValidator");
  WValidator->setSingleShot(true);
  WValidator->setInterval(ValidatorInterval);
  WHint = Named(new TWHint(this), "WHint");

  connect(WValidator, &QTimer::timeout, this, &TWPageSize::Validate);
  connect(WEditPreset, &QComboBox::activated, this, &TWPageSize::OnPresetChanged);
  connect(WEditWidth, &QLineEdit::textEdited, this, &TWPageSize::OnSizeEdited);
  connect(WEditHeight, &QLineEdit::textEdited, this, &TWPageSize::OnSizeEdited);
  connect(WEditUnits, &QComboBox::activated, this, &TWPageSize::OnUnitsChanged);
  connect(WEditQuality, &QComboBox::activated, this, &TWPageSize::OnOtherChanged);
  connect(WOrientation1Edit, &QRadioButton::clicked, this, &TWPageSize::OnOtherChanged);
  connect(WOrientation2Edit, &QRadioButton::clicked, this, &TWPageSize::OnOtherChanged);

  WOrientation1Edit->setText(QStringLiteral("Альбомная"));
  WOrientation2Edit->setText(QStringLiteral("Книжная"));
  LoadWindowTexts(this);
  // LoadWindowTexts may have replaced the hard-coded captions. These loaded captions are kept as
  // the fallback for a catalogue with fewer than two orientation entries.
  FOrientationDefaults[0] = WOrientation1Edit->text();
  FOrientationDefaults[1] = WOrientation2Edit->text();
  NamePageFormatFields(this, *this);
  FillLists();
  // OK stays disabled until a Validate run passes.
  WOk->setEnabled(false);
}

TWPageSize::~TWPageSize() = default;

void TWPageSize::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Keeps the dialog within the main window, but only when that window exists and is shown.
  if (QWidget* Main = MainWindow(); Main && Main->isVisible()) KeepFormInside(this, Main);
  if (WOk->isEnabled()) WOk->setFocus();
}

void TWPageSize::FillLists() {
  // Blocks list signals while the lists are cleared and refilled, so no handler runs on a
  // half-built list.
  const QSignalBlocker B1(WEditPreset), B2(WEditUnits), B3(WEditQuality);
  WEditPreset->clear();
  // Index 0 is the custom entry, so catalogue preset i sits at combo index i + 1. Both FLastId (0)
  // and the "Match + 1" in SelectCustomAndMatch depend on this offset.
  WEditPreset->addItem(Msg(u"LANG_CUSTOM_PAGE_FORMAT"));
  for (const TManagerPagePreset& P : FManager.Page()) WEditPreset->addItem(P.Caption());
  WEditUnits->clear();
  FUnitsValues.clear();
  for (const TManagerUnitsPreset& E : FManager.Units()) {
    WEditUnits->addItem(E.Caption());
    FUnitsValues.push_back(E.Value());
  }
  WEditQuality->clear();
  FQualityValues.clear();
  for (const TManagerQualityPreset& E : FManager.Quality()) {
    WEditQuality->addItem(E.Caption());
    FQualityValues.push_back(E.Value());
  }
  // The buttons stand for the first two orientation entries; the engine's two values otherwise.
  QRadioButton* Buttons[2] = {WOrientation1Edit, WOrientation2Edit};
  for (int I = 0; I < 2; ++I) {
    // With fewer than two orientation entries, both buttons take their default captions and the
    // engine values 0 and 1.
    const bool Entry = FManager.Orientation().Count() >= 2;
    Buttons[I]->setText(Entry ? FManager.Orientation().Items(I).Caption() : FOrientationDefaults[I]);
    FOrientationValues[I] = Entry ? FManager.Orientation().Items(I).Value() : TGR32_PageFormatOrientation(I);
  }
}

void TWPageSize::Refresh(const TGR32_PageFormat& Format) {
  // Rebuilding the lists drops any extra entries added for a previous page.
  FillLists();
  FUnits = Format.Units();
  // A value no entry holds is offered as an entry of its own, so OK can keep it.
  int U = -1;
  // Example: if the page's unit is missing from the catalogue's three units, it is appended as a
  // fourth item and U becomes 3.
  for (size_t I = 0; I < FUnitsValues.size() && U < 0; ++I)
    if (FUnitsValues[I] == FUnits) U = int(I);
  if (U < 0) {
    WEditUnits->addItem(OwnUnitsCaption(FUnits));
    FUnitsValues.push_back(FUnits);
    U = WEditUnits->count() - 1;
  }
  int Q = -1;
  for (size_t I = 0; I < FQualityValues.size() && Q < 0; ++I)
    if (FQualityValues[I] == Format.Quality()) Q = int(I);
  if (Q < 0) {
    WEditQuality->addItem(OwnQualityCaption(Format.Quality()));
    FQualityValues.push_back(Format.Quality());
    Q = WEditQuality->count() - 1;
  }
  WEditUnits->setCurrentIndex(U);
  WEditQuality->setCurrentIndex(Q);
  // The stored numbers come from the page in its own unit; the field texts are then derived from
  // them.
  FWidth.SetValue(Format.Width(), FUnits);
  FHeight.SetValue(Format.Height(), FUnits);
  WEditWidth->setText(FWidth.Text());
  WEditHeight->setText(FHeight.Text());
  const QSignalBlocker B1(WOrientation1Edit), B2(WOrientation2Edit);
  // The button whose entry stands for the page's orientation; with both standing for the same
  // value (a catalogue listing one orientation twice) the first.
  (FOrientationValues[0] == Format.Orientation() ? WOrientation1Edit : WOrientation2Edit)->setChecked(true);
  // Neither button stands for the page's orientation, so both are cleared. An auto-exclusive radio
  // button cannot be unchecked directly, which is why exclusivity is switched off for the change.
  // SelectedOrientation then yields nothing, and Validate points at the buttons.
  if (FOrientationValues[0] != Format.Orientation() && FOrientationValues[1] != Format.Orientation()) {
    WOrientation1Edit->setAutoExclusive(false);
    WOrientation2Edit->setAutoExclusive(false);
    WOrientation1Edit->setChecked(false);
    WOrientation2Edit->setChecked(false);
    WOrientation1Edit->setAutoExclusive(true);
    WOrientation2Edit->setAutoExclusive(true);
  }
  // Selects a preset if the shown values match one, and starts the delayed check.
  SelectCustomAndMatch();
}

std::optional<float> TWPageSize::SelectedDpi() const {
  const int Q = WEditQuality->currentIndex();
  // currentIndex is -1 when nothing is selected, which gives nullopt here.
  if (Q < 0 || size_t(Q) >= FQualityValues.size()) return std::nullopt;
  return FQualityValues[size_t(Q)];
}

std::optional<TGR32_PageFormatUnits> TWPageSize::SelectedUnits() const {
  const int U = WEditUnits->currentIndex();
  if (U < 0 || size_t(U) >= FUnitsValues.size()) return std::nullopt;
  return FUnitsValues[size_t(U)];
}

std::optional<TGR32_PageFormatOrientation> TWPageSize::SelectedOrientation() const {
  if (WOrientation1Edit->isChecked()) return FOrientationValues[0];
  if (WOrientation2Edit->isChecked()) return FOrientationValues[1];
  return std::nullopt;
}

QString TWPageSize::SelectedOrientationCaption() const {
  if (WOrientation1Edit->isChecked()) return WOrientation1Edit->text();
  if (WOrientation2Edit->isChecked()) return WOrientation2Edit->text();
  return {};
}

std::optional<TPageFormatValues> TWPageSize::Values() const {
  const std::optional<double> W = FWidth.Value();
  const std::optional<double> H = FHeight.Value();
  const auto U = SelectedUnits();
  const auto Q = SelectedDpi();
  const auto O = SelectedOrientation();
  // Any unparsable size or unselected list entry makes the whole result empty.
  if (!W || !H || !U || !Q || !O) return std::nullopt;
  return TPageFormatValues{*W, *H, *U, *Q, *O};
}

void TWPageSize::SelectCustomAndMatch() {
  const QSignalBlocker Block(WEditPreset);
  // Falls back to the custom entry first, so a failed match leaves "custom" selected. The blocker
  // keeps OnPresetChanged from re-entering.
  WEditPreset->setCurrentIndex(FLastId);
  const int Match = MatchPagePreset(FManager, TFormatSeen{WEditWidth->text(), WEditHeight->text(),
                                                          WEditUnits->currentText(), WEditQuality->currentText(),
                                                          SelectedOrientationCaption()});
  // Example: a Match of 2 (the third preset) selects combo item 3.
  if (Match >= 0) WEditPreset->setCurrentIndex(Match + 1);
  WLabelUnits->setText(WEditUnits->currentText());
  Changed();
}

void TWPageSize::OnPresetChanged(int Index) {
  // Choosing the custom entry, or an index past the catalogue, does not fill anything in. Instead
  // the current values are matched again, which can switch the selection straight back to a
  // matching preset.
  if (Index <= FLastId || Index - 1 >= FManager.Page().Count()) {
    SelectCustomAndMatch();
    return;
  }
  const TManagerPagePreset& P = FManager.Page().Items(Index - 1);
  {
    const QSignalBlocker B1(WEditUnits), B2(WEditQuality), B3(WOrientation1Edit), B4(WOrientation2Edit);
    // Entries are looked up among the list items, own entries included.
    WEditUnits->setCurrentIndex(WEditUnits->findText(P.Units(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    WEditQuality->setCurrentIndex(WEditQuality->findText(P.Quality(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // If no button caption equals the preset's orientation, the checked button stays as it was.
    if (WOrientation1Edit->text() == P.Orientation())
      WOrientation1Edit->setChecked(true);
    else if (WOrientation2Edit->text() == P.Orientation())
      WOrientation2Edit->setChecked(true);
  }
  // FUnits follows the list only when an entry is selected; otherwise the preset's text is read in
  // the previous unit.
  if (const auto U = SelectedUnits()) FUnits = *U;
  FWidth.SetText(P.Width(), FUnits);
  FHeight.SetText(P.Height(), FUnits);
  WEditWidth->setText(P.Width());
  WEditHeight->setText(P.Height());
  WLabelUnits->setText(WEditUnits->currentText());
  Changed();
}

void TWPageSize::OnSizeEdited() {
  // The texts are parsed in the current unit, FUnits; converting to another unit happens only in
  // OnUnitsChanged.
  FWidth.SetText(WEditWidth->text(), FUnits);
  FHeight.SetText(WEditHeight->text(), FUnits);
  SelectCustomAndMatch();
}

void TWPageSize::OnUnitsChanged(int Index) {
  if (Index < 0 || size_t(Index) >= FUnitsValues.size()) return;
  const TGR32_PageFormatUnits Units = FUnitsValues[size_t(Index)];
  const double Dpi = SelectedDpi().value_or(0);
  // Converts copies first, so a failed conversion leaves FWidth and FHeight untouched. With no
  // resolution selected, the conversion is given 0.
  TFormatNumber W = FWidth;
  TFormatNumber H = FHeight;
  if (!W.Convert(Units, Dpi) || !H.Convert(Units, Dpi)) {
    // A size that does not convert keeps everything as it was, the unit too.
    const QSignalBlocker Block(WEditUnits);
    // Puts the list back on the entry for FUnits without firing this handler again.
    for (size_t I = 0; I < FUnitsValues.size(); ++I)
      if (FUnitsValues[I] == FUnits) {
        WEditUnits->setCurrentIndex(int(I));
        break;
      }
    return;
  }
  FWidth = W;
  FHeight = H;
  FUnits = Units;
  WEditWidth->setText(FWidth.Text());
  WEditHeight->setText(FHeight.Text());
  SelectCustomAndMatch();
}

void TWPageSize::OnOtherChanged() { SelectCustomAndMatch(); }

void TWPageSize::Changed() {
  // OK is disabled and the hint hidden on every edit, so OK cannot be pressed with values that
  // have not yet been checked.
  WOk->setEnabled(false);
  WHint->HideHint();
  WValidator->start();
}

// Checks run in a fixed order: units, resolution, width, height, orientation. Only the first
// failing field gets the hint, and OK stays disabled.
void TWPageSize::Validate() {
  WValidator->stop();
  WHint->HideHint();
  const auto Bad = [this](QWidget* Field) {
    WHint->ShowHint(Field, Msg(u"LANG_BAD_VALUE"));
    WOk->setEnabled(false);
  };
  const auto Units = SelectedUnits();
  const auto Dpi = SelectedDpi();
  if (!Units) return Bad(WEditUnits);
  if (!Dpi) return Bad(WEditQuality);
  if (!PageSideValid(WEditWidth->text(), *Units, *Dpi)) return Bad(WEditWidth);
  if (!PageSideValid(WEditHeight->text(), *Units, *Dpi)) return Bad(WEditHeight);
  if (!SelectedOrientation()) return Bad(WOrientation1Edit);
  WOk->setEnabled(true);
}

bool TWPageSize::ExecuteShow(TGR32_CorePage& Page, ProjectView* View) {
  // The dialog is filled from the page on every run. After OK, the values are read again, and a
  // format that no longer parses returns false without touching the page.
  Refresh(Page.PageFormat());
  WHint->Activate();
  const bool Ok = exec() == QDialog::Accepted;
  WHint->Deactivate();
  WValidator->stop();
  if (!Ok) return false;
  const std::optional<TPageFormatValues> V = Values();
  return V && Apply(Page, *V, View);
}

bool TWPageSize::Apply(TGR32_CorePage& Page, const TPageFormatValues& V, ProjectView* View) {
  TGR32_PageFormat& F = Page.PageFormat();
  const float W = float(V.Width);
  const float H = float(V.Height);
  // Exact comparison after narrowing to float. An unchanged format returns false before any
  // history run starts, so the document's modified flag is left alone.
  if (F.Width() == W && F.Height() == H && F.Units() == V.Units && F.Quality() == V.Quality &&
      F.Orientation() == V.Orientation)
    return false;
  TGR32_CoreProject* Project = Page.Project();
  std::optional<TProgressScope> Progress;
  // A progress scope opens only when a program progress window exists.
  if (TWProgressBar* Bar = ProgramProgress()) Progress.emplace(*Bar, parentWidget(), Msg(u"LANG_DO_APPLY"), QString());
  std::optional<TDialogHistoryRun> Run;
  // The history run wraps the inner block and is committed only after that block's scopes have
  // closed. An exception skips Commit.
  if (Project) Run.emplace(*Project);
  {
    std::optional<TProjectUpdateScope> Update;
    if (Project) Update.emplace(*Project, false);
    // The view is passed on only when it shows this page's own project.
    const TRenderingOffScope NoRendering(Project, View && Project == &View->Project() ? View : nullptr);
    // Rebuilding is switched off so that the five setters do not each trigger it. The previous
    // state is restored even when a setter throws, before the exception is passed on.
    const bool Was = F.RebuildEnable();
    F.SetRebuildEnable(false);
    try {
      F.SetWidth(W);
      F.SetHeight(H);
      F.SetUnits(V.Units);
      F.SetQuality(V.Quality);
      F.SetOrientation(V.Orientation);
    } catch (...) {
      F.SetRebuildEnable(Was);
      throw;
    }
    F.SetRebuildEnable(Was);
    // One rescale of the page for the whole change.
    F.DoOnRebuild();
  }
  if (Run) Run->Commit();
  return true;
}

bool RunPageSize(QWidget* Main, TGR32_CoreProject& Project, TGR32_CorePage& Page, ProjectView* View) {
  static_cast<void>(Project);  // the page's own project takes the change
  // A stack dialog over Main, using the default catalogue.
  TWPageSize Dialog(Main);
  return Dialog.ExecuteShow(Page, View);
}

}  // namespace mozaro::app
