// The controls of a shape shared by the shape editor and the shape dialog.
#include "app/dialogs/ShapePanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/BrowserGradient.h"
#include "app/dialogs/BrowserTexture.h"
#include "app/dialogs/PageFormatGrid.h"
#include "app/toolkit/ColorChoice.h"
#include "app/toolkit/DelayedApply.h"
#include "components/TGR32_ArrowShape.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_RectangleShape.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_TriangleShape.h"

namespace mozaro::app {

namespace {

// Forces the top byte to 0xFF so the swatch is always drawn fully opaque, whatever the shape
// stores there; for example 0x00336699 is shown as 0xFF336699.
QColor OpaqueColor(TColor32 Color) { return QColor::fromRgb(QRgb(Color | 0xFF000000u)); }
// Going back, the top byte is forced to 0xFF as well, so a colour picked in the dialog always
// reaches the shape with full alpha.
TColor32 Color32(const QColor& Color) { return TColor32(Color.rgb() | 0xFF000000u); }

// The page step equals the tick interval, so Page Up and Page Down jump exactly one tick mark; on
// the beam-count slider (5 to 55, tick 15) that is 5, 20, 35, 50.
QSlider* MakeSlider(QWidget* Parent, const char* Name, int Min, int Max, int Tick) {
  auto* S = Named(new QSlider(Qt::Horizontal, Parent), Name);
  S->setRange(Min, Max);
  S->setTickPosition(QSlider::TicksBelow);
  S->setTickInterval(Tick);
  S->setPageStep(Tick);
  return S;
}

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, QWidget* Buddy) {
  auto* L = Named(new QLabel(Text, Parent), Name);
  // The buddy lets the label's mnemonic move focus to the control it names.
  L->setBuddy(Buddy);
  return L;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Text) {
  auto* B = Named(new QPushButton(Text, Parent), Name);
  // With auto-default off, a focused button here never becomes the hosting dialog's default, so
  // Enter keeps going to the dialog's own default button.
  B->setAutoDefault(false);
  return B;
}

void SetSlider(QSlider* Slider, double Value) {
  // Signals are blocked so that loading a value does not emit valueChanged, which would run
  // Changed and write the value back into the shape.
  const QSignalBlocker Block(Slider);
  // The value is rounded to the nearest integer, and QSlider clamps it to its range; for example
  // 12.6 becomes 13, and 90 on a 0 to 80 slider becomes 80.
  Slider->setValue(int(std::nearbyint(Value)));
}

}  // namespace

// ------------------------------------------------------------------ common

void TWShapePanel::Attach(TGR32_Shape* Shape, TDelayedApply* Delayed) {
  // Both pointers are stored before Load runs. A null shape detaches the panel, and the controls
  // keep whatever they last showed.
  FShape = Shape;
  FDelayed = Delayed;
  if (FShape) Load();
}

// Without a shape, a control change is dropped. The check is repeated inside Run because, when Run
// goes through FDelayed, it may execute after the panel has been detached. Run captures Tag by
// value.
void TWShapePanel::Changed(const QObject* Source, int Tag) {
  if (!FShape) return;
  const auto Run = [this, Tag] {
    if (!FShape) return;
    Apply(Tag);
    emit Applied(Tag);
  };
  // Without a delayed apply, the change reaches the shape and Applied is emitted at once.
  if (FDelayed)
    FDelayed->Change(Source, Run);
  else
    Run();
}

// Action is captured by copy so it stays valid if FDelayed keeps Run for later. Applied(Tag) is
// emitted after Action whether or not Action changed anything, for example when a colour dialog is
// cancelled.
void TWShapePanel::ActNow(int Tag, const std::function<void()>& Action) {
  if (!FShape) return;
  const auto Run = [this, Tag, Action] {
    if (!FShape) return;
    Action();
    emit Applied(Tag);
  };
  if (FDelayed)
    FDelayed->ApplyNow(Run);
  else
    Run();
}

// ------------------------------------------------------------------ builder panels

TWShapeBuilderPanels::TWShapeBuilderPanels(QWidget* Parent) : TWShapePanel(Parent) {
  setObjectName(QStringLiteral("WBuilderPanels"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  // Each builder gets its own zero-margin form widget stacked in the vertical layout; Load then
  // shows at most one of them.
  const auto Panel = [this, Layout](const char* Name) {
    auto* P = Named(new QWidget(this), Name);
    auto* Form = new QFormLayout(P);
    Form->setContentsMargins(0, 0, 0, 0);
    Form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    Layout->addWidget(P);
    return std::pair{P, Form};
  };

  auto [Star, StarForm] = Panel("WStarPanel");
  WStarPanel = Star;
  WStarBeamCountValue = MakeSlider(Star, "WStarBeamCountValue", 5, 55, 15);
  // The beam-length slider shows 100 minus CenterSize, so moving it right means longer beams; a
  // CenterSize of 30 is shown as 70.
  WStarCenterSizeValue = MakeSlider(Star, "WStarCenterSizeValue", 0, 80, 20);
  StarForm->addRow(MakeLabel(Star, "WStarBeamCountLabel", QStringLiteral("Кол-во лучей"), WStarBeamCountValue),
                   WStarBeamCountValue);
  StarForm->addRow(MakeLabel(Star, "WStarCenterSizeLabel", QStringLiteral("Длинна лучей"), WStarCenterSizeValue),
                   WStarCenterSizeValue);

  auto [Triangle, TriangleForm] = Panel("WTrianglePanel");
  WTrianglePanel = Triangle;
  WTriangleTypeValue = Named(new QComboBox(Triangle), "WTriangleTypeValue");
  // Index 0 is isosceles and 1 is rectangular; Load and Apply rely on this order.
  WTriangleTypeValue->addItems({QStringLiteral("Равнобедренный"), QStringLiteral("Прямоугольный")});
  TriangleForm->addRow(MakeLabel(Triangle, "WTriangleTypeLabel", QStringLiteral("Тип"), WTriangleTypeValue),
                       WTriangleTypeValue);

  auto [Rectangle, RectangleForm] = Panel("WRectanglePanel");
  WRectanglePanel = Rectangle;
  WRectangleRounded = Named(new QCheckBox(QStringLiteral("Закруглить края"), Rectangle), "WRectangleRounded");
  // The radius slider (0 to 45) is only enabled while "Закруглить края" is checked.
  WRectangleRadiusValue = MakeSlider(Rectangle, "WRectangleRadiusValue", 0, 45, 14);
  WRectangleRadiusLabel =
      MakeLabel(Rectangle, "WRectangleRadiusLabel", QStringLiteral("Радиус"), WRectangleRadiusValue);
  RectangleForm->addRow(WRectangleRounded);
  RectangleForm->addRow(WRectangleRadiusLabel, WRectangleRadiusValue);

  auto [Arrow, ArrowForm] = Panel("WArrowPanel");
  WArrowPanel = Arrow;
  WArrowWidthValue = MakeSlider(Arrow, "WArrowWidthValue", 1, 51, 10);
  WArrowHeightValue = MakeSlider(Arrow, "WArrowHeightValue", 1, 51, 10);
  ArrowForm->addRow(MakeLabel(Arrow, "WArrowWidthLabel", QStringLiteral("Ширина"), WArrowWidthValue), WArrowWidthValue);
  ArrowForm->addRow(MakeLabel(Arrow, "WArrowHeightLabel", QStringLiteral("Высота"), WArrowHeightValue),
                    WArrowHeightValue);
  // The stretch keeps the visible panel at the top when the widget is taller than its contents.
  Layout->addStretch(1);

  using ShapeTag::BuilderFirst, ShapeTag::BuilderSecond;
  // Each control reports itself as Source with BuilderFirst or BuilderSecond, and Apply decides by
  // the builder's class which field the tag means. activated and clicked fire only on user action,
  // not on the programmatic updates done in Load.
  connect(WStarBeamCountValue, &QSlider::valueChanged, this, [this] { Changed(WStarBeamCountValue, BuilderFirst); });
  connect(WStarCenterSizeValue, &QSlider::valueChanged, this, [this] { Changed(WStarCenterSizeValue, BuilderSecond); });
  connect(WTriangleTypeValue, &QComboBox::activated, this, [this] { Changed(WTriangleTypeValue, BuilderFirst); });
  connect(WRectangleRounded, &QCheckBox::clicked, this, [this](bool On) {
    // The radius controls are enabled at once on click, before the change reaches the shape; Apply
    // sets them again from the shape's Rounded.
    WRectangleRadiusLabel->setEnabled(On);
    WRectangleRadiusValue->setEnabled(On);
    Changed(WRectangleRounded, BuilderFirst);
  });
  connect(WRectangleRadiusValue, &QSlider::valueChanged, this,
          [this] { Changed(WRectangleRadiusValue, BuilderSecond); });
  connect(WArrowWidthValue, &QSlider::valueChanged, this, [this] { Changed(WArrowWidthValue, BuilderFirst); });
  connect(WArrowHeightValue, &QSlider::valueChanged, this, [this] { Changed(WArrowHeightValue, BuilderSecond); });
  // With no shape attached yet, this Load hides all four panels.
  Load();
}

bool TWShapeBuilderPanels::HasPanel() const {
  // isHidden reflects the panel's own flag, so the answer is right even before the enclosing
  // window is shown.
  return !WStarPanel->isHidden() || !WTrianglePanel->isHidden() || !WRectanglePanel->isHidden() ||
         !WArrowPanel->isHidden();
}

void TWShapeBuilderPanels::Load() {
  // With no shape, B is null, every cast below fails, and all panels are hidden; a builder of any
  // other class also hides all four.
  TGR32_ShapeBuilder* B = FShape ? FShape->Builder() : nullptr;
  auto* Star = dynamic_cast<TGR32_StarShape*>(B);
  auto* Triangle = dynamic_cast<TGR32_TriangleShape*>(B);
  auto* Rectangle = dynamic_cast<TGR32_RectangleShape*>(B);
  auto* Arrow = dynamic_cast<TGR32_ArrowShape*>(B);
  WStarPanel->setVisible(Star);
  WTrianglePanel->setVisible(Triangle);
  WRectanglePanel->setVisible(Rectangle);
  WArrowPanel->setVisible(Arrow);
  if (Star) {
    SetSlider(WStarBeamCountValue, Star->BeamCount());
    // The inverse of Apply's 100 minus the value. For example, CenterSize 35 shows 65; CenterSize
    // 10 gives 90, which the slider clamps to 80.
    SetSlider(WStarCenterSizeValue, 100 - double(Star->CenterSize()));
  }
  if (Triangle) {
    const QSignalBlocker Block(WTriangleTypeValue);
    // Any type other than rectangular is shown as index 0.
    WTriangleTypeValue->setCurrentIndex(Triangle->Types() == TGR32_TriangleShapeType::tstRectangular ? 1 : 0);
  }
  if (Rectangle) {
    {
      const QSignalBlocker Block(WRectangleRounded);
      WRectangleRounded->setChecked(Rectangle->Rounded());
    }
    SetSlider(WRectangleRadiusValue, Rectangle->Radius());
    // The enabled state comes from the shape, not from the checkbox's signal handler, which does
    // not run during Load.
    WRectangleRadiusLabel->setEnabled(Rectangle->Rounded());
    WRectangleRadiusValue->setEnabled(Rectangle->Rounded());
  }
  if (Arrow) {
    SetSlider(WArrowWidthValue, Arrow->Width());
    SetSlider(WArrowHeightValue, Arrow->Height());
  }
}

void TWShapeBuilderPanels::Apply(int Tag) {
  // Tags of the fill and contour panels return here untouched, so one tag can be handed to every
  // panel safely.
  if (!FShape || (Tag != ShapeTag::BuilderFirst && Tag != ShapeTag::BuilderSecond)) return;
  const bool First = Tag == ShapeTag::BuilderFirst;
  TGR32_ShapeBuilder* B = FShape->Builder();
  // The builder's class picks the field: for a star, BuilderSecond with the slider at 70 sets
  // CenterSize to 30. A triangle has no second control, so BuilderSecond does nothing for it.
  if (auto* Star = dynamic_cast<TGR32_StarShape*>(B)) {
    if (First)
      Star->SetBeamCount(WStarBeamCountValue->value());
    else
      Star->SetCenterSize(float(100 - WStarCenterSizeValue->value()));
  } else if (auto* Triangle = dynamic_cast<TGR32_TriangleShape*>(B)) {
    if (First)
      Triangle->SetTypes(WTriangleTypeValue->currentIndex() == 1 ? TGR32_TriangleShapeType::tstRectangular
                                                                 : TGR32_TriangleShapeType::tstIsosceles);
  } else if (auto* Rectangle = dynamic_cast<TGR32_RectangleShape*>(B)) {
    if (First) {
      Rectangle->SetRounded(WRectangleRounded->isChecked());
      // The enabled state is read back from the shape after setting, so it follows the value the
      // shape actually holds.
      WRectangleRadiusLabel->setEnabled(Rectangle->Rounded());
      WRectangleRadiusValue->setEnabled(Rectangle->Rounded());
    } else {
      Rectangle->SetRadius(float(WRectangleRadiusValue->value()));
    }
  } else if (auto* Arrow = dynamic_cast<TGR32_ArrowShape*>(B)) {
    if (First)
      Arrow->SetWidth(float(WArrowWidthValue->value()));
    else
      Arrow->SetHeight(float(WArrowHeightValue->value()));
  }
}

// ------------------------------------------------------------------ fill

TWShapeFillPanel::TWShapeFillPanel(QWidget* Parent) : TWShapePanel(Parent) {
  setObjectName(QStringLiteral("WFillPanel"));
  WSolidEnable = Named(new QRadioButton(QStringLiteral("Однотонный"), this), "WSolidEnable");
  WSolidColorValue = MakeButton(this, "WSolidColorValue", QStringLiteral("Выбрать"));
  WSolidColorValue->setIconSize(QSize(18, 18));
  WSolidColorLabel = MakeLabel(this, "WSolidColorLabel", QStringLiteral("Цвет"), WSolidColorValue);
  WGradientEnable = Named(new QRadioButton(QStringLiteral("Градиент"), this), "WGradientEnable");
  WGradientValue = MakeButton(this, "WGradientValue", QStringLiteral("Обзор"));
  WGradientLabel = MakeLabel(this, "WGradientLabel", QStringLiteral("Тип"), WGradientValue);
  WTextureEnable = Named(new QRadioButton(QStringLiteral("Текстура"), this), "WTextureEnable");
  WTextureValue = MakeButton(this, "WTextureValue", QStringLiteral("Обзор"));
  WTextureLabel = MakeLabel(this, "WTextureLabel", QStringLiteral("Файл"), WTextureValue);

  auto* Grid = new QGridLayout(this);
  Grid->setContentsMargins(0, 0, 0, 0);
  int Row = 0;
  // Each mode takes two rows: the radio across all three columns, then an indent spacer, the label
  // and the button. The radios land on rows 0, 2 and 4, and Row ends at 6, which gets the stretch.
  for (auto [Radio, Label, Button] : {std::tuple{WSolidEnable, WSolidColorLabel, WSolidColorValue},
                                      std::tuple{WGradientEnable, WGradientLabel, WGradientValue},
                                      std::tuple{WTextureEnable, WTextureLabel, WTextureValue}}) {
    Grid->addWidget(Radio, Row++, 0, 1, 3);
    Grid->addItem(new QSpacerItem(20, 1), Row, 0);
    Grid->addWidget(Label, Row, 1);
    Grid->addWidget(Button, Row++, 2, Qt::AlignLeft);
  }
  Grid->setColumnStretch(2, 1);
  Grid->setRowStretch(Row, 1);

  // By default, "Обзор" runs the texture browser modally and the chosen file is used as is; both
  // can be replaced through the setters.
  FTextureChooser = [](QWidget* Owner, QString& Name) {
    TWBrowserTexture Browser(Owner);
    return Browser.ExecuteShow(Name);
  };
  FTextureKeeper = [](const QString& File) { return File; };

  using namespace ShapeTag;
  for (auto [Radio, Tag] : {std::pair{WSolidEnable, FillSolid}, std::pair{WGradientEnable, FillGradient},
                            std::pair{WTextureEnable, FillTexture}}) {
    // ShowMode updates the radios and enabled controls immediately, while the fill mode reaches
    // the shape through Changed, possibly later.
    connect(Radio, &QRadioButton::clicked, this, [this, Radio, Tag] {
      ShowMode(Tag);
      Changed(Radio, Tag);
    });
  }
  connect(WSolidColorValue, &QPushButton::clicked, this, &TWShapeFillPanel::ChooseSolidColor);
  connect(WGradientValue, &QPushButton::clicked, this, &TWShapeFillPanel::BrowseGradient);
  connect(WTextureValue, &QPushButton::clicked, this, &TWShapeFillPanel::BrowseTexture);
  Load();
}

void TWShapeFillPanel::ShowMode(int Tag) {
  using namespace ShapeTag;
  // Exactly the entry whose tag equals Tag is checked and enabled; any other tag leaves all three
  // disabled. Signals are blocked so that setting a radio does not re-enter the click handlers.
  for (auto [Radio, Label, Button, Own] : {std::tuple{WSolidEnable, WSolidColorLabel, WSolidColorValue, FillSolid},
                                           std::tuple{WGradientEnable, WGradientLabel, WGradientValue, FillGradient},
                                           std::tuple{WTextureEnable, WTextureLabel, WTextureValue, FillTexture}}) {
    const QSignalBlocker Block(Radio);
    Radio->setChecked(Own == Tag);
    Label->setEnabled(Own == Tag);
    Button->setEnabled(Own == Tag);
  }
}

void TWShapeFillPanel::Load() {
  // Without a shape, solid mode and the default colour are shown. Any mode other than gradient or
  // texture is shown as solid.
  const TGR32_ShapeFillMode Mode = FShape ? FShape->FillMode() : TGR32_ShapeFillMode::sfmSolid;
  ShowMode(Mode == TGR32_ShapeFillMode::sfmGradient  ? ShapeTag::FillGradient
           : Mode == TGR32_ShapeFillMode::sfmTexture ? ShapeTag::FillTexture
                                                     : ShapeTag::FillSolid);
  const TColor32 Solid = FShape ? FShape->FillSolid() : TGR32_Shape::DefaultFillSolid;
  WSolidColorValue->setIcon(ColorGlyph(OpaqueColor(Solid), 18));
  // The tooltip carries the texture's source name; it is empty without a shape.
  WTextureValue->setToolTip(FShape ? FShape->FillTexture().SourceName() : QString());
}

void TWShapeFillPanel::Apply(int Tag) {
  if (!FShape) return;
  // Only the three mode tags change anything here. The colour and browse tags come through ActNow,
  // and any other tag returns before ShowMode.
  switch (Tag) {
    case ShapeTag::FillSolid:
      FShape->SetFillMode(TGR32_ShapeFillMode::sfmSolid);
      break;
    case ShapeTag::FillGradient:
      FShape->SetFillMode(TGR32_ShapeFillMode::sfmGradient);
      break;
    case ShapeTag::FillTexture:
      FShape->SetFillMode(TGR32_ShapeFillMode::sfmTexture);
      break;
    default:
      return;
  }
  // This re-syncs the radios and enabled controls to the mode just written.
  ShowMode(Tag);
}

void TWShapeFillPanel::ChooseSolidColor() {
  if (!FShape) return;
  ActNow(ShapeTag::FillSolidColor, [this] {
    // If the colour dialog is cancelled, the shape and the icon stay as they were, but ActNow
    // still emits Applied.
    if (const std::optional<QColor> C = ChooseColor(this, OpaqueColor(FShape->FillSolid()))) {
      FShape->SetFillSolid(Color32(*C));
      WSolidColorValue->setIcon(ColorGlyph(*C, 18));
    }
  });
}

void TWShapeFillPanel::BrowseGradient() {
  if (!FShape) return;
  ActNow(ShapeTag::FillGradientBrowse, [this] {
    TWBrowserGradient Browser(this);
    // The browser's result is ignored; Applied follows either way.
    Browser.ExecuteShow(FShape->FillGradient());
  });
}

void TWShapeFillPanel::BrowseTexture() {
  if (!FShape) return;
  ActNow(ShapeTag::FillTextureBrowse, [this] {
    QString Name;
    // There are three early exits: no chooser, a cancelled chooser, or an empty name. Each leaves
    // the shape unchanged, yet ActNow still emits Applied.
    if (!FTextureChooser || !FTextureChooser(this, Name) || Name.isEmpty()) return;
    const QString Kept = FTextureKeeper ? FTextureKeeper(Name) : Name;
    // An empty result means the keeper refused the file, so nothing is loaded.
    if (Kept.isEmpty()) return;
    // The pixels are read again at the figure's size whenever it is drawn; here only the name counts.
    static_cast<void>(FShape->FillTexture().LoadImageEn(Kept));
    // The tooltip is taken from the shape after loading, not from Kept, so it shows the name the
    // texture actually holds.
    WTextureValue->setToolTip(FShape->FillTexture().SourceName());
  });
}

// ------------------------------------------------------------------ contour

TWShapeConturePanel::TWShapeConturePanel(QWidget* Parent) : TWShapePanel(Parent) {
  setObjectName(QStringLiteral("WConturePanel"));
  WContureEnable = Named(new QCheckBox(QStringLiteral("Контур"), this), "WContureEnable");
  WContureColorValue = MakeButton(this, "WContureColorValue", QStringLiteral("Выбрать"));
  WContureColorValue->setIconSize(QSize(18, 18));
  WContureColorLabel = MakeLabel(this, "WContureColorLabel", QStringLiteral("Цвет"), WContureColorValue);
  WContureTypeValue = Named(new QComboBox(this), "WContureTypeValue");
  WContureTypeValue->addItems({QStringLiteral("Сплошная"), QStringLiteral("Двойная"), QStringLiteral("Пунктир")});
  WContureTypeLabel = MakeLabel(this, "WContureTypeLabel", QStringLiteral("Стиль"), WContureTypeValue);
  // The "Ширина" slider holds the contour length times 10, so 1 to 51 covers 0.1 to 5.1.
  WContureLengthValue = MakeSlider(this, "WContureLengthValue", 1, 51, 10);
  WContureLengthLabel = MakeLabel(this, "WContureLengthLabel", QStringLiteral("Ширина"), WContureLengthValue);

  auto* Form = new QFormLayout(this);
  Form->setContentsMargins(0, 0, 0, 0);
  Form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  Form->addRow(WContureEnable);
  auto* ColorRow = new QHBoxLayout;
  ColorRow->addWidget(WContureColorValue);
  ColorRow->addStretch(1);
  Form->addRow(WContureColorLabel, ColorRow);
  Form->addRow(WContureTypeLabel, WContureTypeValue);
  Form->addRow(WContureLengthLabel, WContureLengthValue);

  using namespace ShapeTag;
  // ShowEnabled runs at once on click; the contour flag reaches the shape through Changed.
  connect(WContureEnable, &QCheckBox::clicked, this, [this](bool On) {
    ShowEnabled(On);
    Changed(WContureEnable, ContureEnable);
  });
  connect(WContureColorValue, &QPushButton::clicked, this, &TWShapeConturePanel::ChooseContureColor);
  connect(WContureTypeValue, &QComboBox::activated, this, [this] { Changed(WContureTypeValue, ContureType); });
  connect(WContureLengthValue, &QSlider::valueChanged, this, [this] { Changed(WContureLengthValue, ContureLength); });
  Load();
}

void TWShapeConturePanel::ShowEnabled(bool On) {
  // The three labels and three controls after the checkbox follow the checkbox.
  for (QWidget* W : std::initializer_list<QWidget*>{WContureColorLabel, WContureColorValue, WContureTypeLabel,
                                                    WContureTypeValue, WContureLengthLabel, WContureLengthValue})
    W->setEnabled(On);
}

void TWShapeConturePanel::Load() {
  // Without a shape, the contour is shown switched on, with the default colour, the first style
  // and the default length.
  const bool On = FShape ? FShape->ContureEnable() : true;
  {
    const QSignalBlocker Block(WContureEnable);
    WContureEnable->setChecked(On);
  }
  ShowEnabled(On);
  WContureColorValue->setIcon(
      ColorGlyph(OpaqueColor(FShape ? FShape->ContureColor() : TGR32_Shape::DefaultContureColor), 18));
  {
    const QSignalBlocker Block(WContureTypeValue);
    const int Type = FShape ? int(FShape->ContureType()) : 0;
    // An ordinal no entry stands for (a damaged file) selects nothing.
    WContureTypeValue->setCurrentIndex(Type >= 0 && Type < WContureTypeValue->count() ? Type : -1);
  }
  // The length is multiplied by 10, then rounded. For example, 1.26 becomes 12.6 and then 13; 0.05
  // becomes 0.5, which rounds to 0 and is clamped to 1.
  SetSlider(WContureLengthValue, double(FShape ? FShape->ContureLength() : TGR32_Shape::DefaultContureLength) * 10.0);
}

void TWShapeConturePanel::Apply(int Tag) {
  if (!FShape) return;
  switch (Tag) {
    case ShapeTag::ContureEnable:
      FShape->SetContureEnable(WContureEnable->isChecked());
      // The enabled state is read back from the shape after setting, as in the rectangle case.
      ShowEnabled(FShape->ContureEnable());
      break;
    case ShapeTag::ContureType:
      if (WContureTypeValue->currentIndex() >= 0)
        FShape->SetContureType(TGR32_ShapeContureType(WContureTypeValue->currentIndex()));
      break;
    case ShapeTag::ContureLength:
      // Divided by 10, so a slider at 13 sets a length of 1.3.
      FShape->SetContureLength(float(WContureLengthValue->value()) / 10.0f);
      break;
    default:
      break;
  }
}

void TWShapeConturePanel::ChooseContureColor() {
  if (!FShape) return;
  // This works like the fill colour: a cancelled dialog changes nothing, but Applied is still
  // emitted.
  ActNow(ShapeTag::ContureColor, [this] {
    if (const std::optional<QColor> C = ChooseColor(this, OpaqueColor(FShape->ContureColor()))) {
      FShape->SetContureColor(Color32(*C));
      WContureColorValue->setIcon(ColorGlyph(*C, 18));
    }
  });
}

}  // namespace mozaro::app
