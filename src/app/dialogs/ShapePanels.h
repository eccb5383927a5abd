// The controls of a shape shared by the shape editor and the shape dialog: builder panels, fill, contour.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace mozaro {
class TGR32_Shape;
}  // namespace mozaro

namespace mozaro::app {

class TDelayedApply;

/// The changes the shape panels report; a pending change is applied by its tag.
namespace ShapeTag {
inline constexpr int BuilderFirst = 200;   ///< star beam count, triangle type, rounded box, arrow width
inline constexpr int BuilderSecond = 201;  ///< star beam length, rectangle radius, arrow height
inline constexpr int FillSolid = 300;      ///< "Однотонный"
inline constexpr int FillSolidColor = 301;
inline constexpr int FillGradient = 302;  ///< "Градиент"
inline constexpr int FillGradientBrowse = 303;
inline constexpr int FillTexture = 304;  ///< "Текстура"
inline constexpr int FillTextureBrowse = 305;
inline constexpr int ContureEnable = 400;  ///< "Контур"
inline constexpr int ContureColor = 401;
inline constexpr int ContureType = 402;    ///< "Стиль"
inline constexpr int ContureLength = 403;  ///< contour "Ширина"
}  // namespace ShapeTag

/// What the three shape panels share: the shape they edit and the delayed apply their changes go
/// through. A control change records its tag's change as the pending one of that control (the
/// delayed apply waits its pause, then Apply(Tag) reads the control and sets the shape); colour and
/// browse buttons first apply the pending change and then act on the click. Applied(Tag) follows
/// every change that reached the shape.
class TWShapePanel : public QWidget {
  Q_OBJECT
 public:
  explicit TWShapePanel(QWidget* Parent = nullptr) : QWidget(Parent) {}

  /// Shape and Delayed are not owned and must outlive the panel's use (null detaches). Loads.
  void Attach(TGR32_Shape* Shape, TDelayedApply* Delayed);
  TGR32_Shape* Shape() const { return FShape; }
  /// Shows the shape's values in the controls, without running their change handlers.
  virtual void Load() = 0;
  /// Applies the change of Tag from the controls' current values; tags of other panels do nothing.
  virtual void Apply(int Tag) = 0;

 signals:
  void Applied(int Tag);

 protected:
  /// Records Tag's change as Source's pending change.
  void Changed(const QObject* Source, int Tag);
  /// Applies the pending change, then Action (a click that must not wait), then reports Tag.
  void ActNow(int Tag, const std::function<void()>& Action);

  TGR32_Shape* FShape = nullptr;      // not owned
  TDelayedApply* FDelayed = nullptr;  // not owned
};

/// The panels of the builder classes (WStarPanel, WTrianglePanel, WRectanglePanel, WArrowPanel):
/// only the current builder's panel is shown; the free polygon and the oval have none.
class TWShapeBuilderPanels : public TWShapePanel {
  Q_OBJECT
 public:
  explicit TWShapeBuilderPanels(QWidget* Parent = nullptr);
  void Load() override;
  void Apply(int Tag) override;
  /// True when the current builder has a panel.
  bool HasPanel() const;

 private:
  QWidget* WStarPanel;
  QSlider* WStarBeamCountValue;
  QSlider* WStarCenterSizeValue;
  QWidget* WTrianglePanel;
  QComboBox* WTriangleTypeValue;
  QWidget* WRectanglePanel;
  QCheckBox* WRectangleRounded;
  QLabel* WRectangleRadiusLabel;
  QSlider* WRectangleRadiusValue;
  QWidget* WArrowPanel;
  QSlider* WArrowWidthValue;
  QSlider* WArrowHeightValue;
};

/// The fill group: "Однотонный" / "Выбрать", "Градиент" / "Обзор", "Текстура" / "Обзор"; the
/// checked mode enables only its own label and button.
class TWShapeFillPanel : public TWShapePanel {
  Q_OBJECT
 public:
  /// Chooses a texture file: true with Name set to the file, false when cancelled.
  using TTextureChooser = std::function<bool(QWidget* Parent, QString& Name)>;
  /// Decides where a chosen texture file is kept (the file the shape should name), or empty when it
  /// cannot be (the owner has said why).
  using TTextureKeeper = std::function<QString(const QString& File)>;

  explicit TWShapeFillPanel(QWidget* Parent = nullptr);
  void Load() override;
  void Apply(int Tag) override;

  /// The texture "Обзор" runs Chooser instead of the texture browser (tests, other callers).
  void SetTextureChooser(TTextureChooser Chooser) { FTextureChooser = std::move(Chooser); }
  /// A chosen texture goes through Keeper before the shape loads it; by default it is used as is.
  void SetTextureKeeper(TTextureKeeper Keeper) { FTextureKeeper = std::move(Keeper); }

 private:
  void ShowMode(int Tag);
  void ChooseSolidColor();
  void BrowseGradient();
  void BrowseTexture();

  QRadioButton* WSolidEnable;
  QLabel* WSolidColorLabel;
  QPushButton* WSolidColorValue;
  QRadioButton* WGradientEnable;
  QLabel* WGradientLabel;
  QPushButton* WGradientValue;
  QRadioButton* WTextureEnable;
  QLabel* WTextureLabel;
  QPushButton* WTextureValue;
  TTextureChooser FTextureChooser;
  TTextureKeeper FTextureKeeper;
};

/// The contour group: "Контур", its colour, "Стиль" ("Сплошная", "Двойная", "Пунктир") and
/// "Ширина" 1 to 51 (length × 10); the other controls are enabled exactly when the contour is.
class TWShapeConturePanel : public TWShapePanel {
  Q_OBJECT
 public:
  explicit TWShapeConturePanel(QWidget* Parent = nullptr);
  void Load() override;
  void Apply(int Tag) override;

 private:
  void ShowEnabled(bool On);
  void ChooseContureColor();

  QCheckBox* WContureEnable;
  QLabel* WContureColorLabel;
  QPushButton* WContureColorValue;
  QLabel* WContureTypeLabel;
  QComboBox* WContureTypeValue;
  QLabel* WContureLengthLabel;
  QSlider* WContureLengthValue;
};

}  // namespace mozaro::app
