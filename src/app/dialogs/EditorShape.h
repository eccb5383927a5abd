// The shape editor: makes a new shape file in a given folder.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace mozaro {
class TGR32_Shape;
class TGR32_ShapeLayer;
}  // namespace mozaro

namespace mozaro::app {

class ProjectView;
class TDelayedApply;
class TWShapeBuilderPanels;
class TWShapeConturePanel;
class TWShapeFillPanel;

/// "Редактор фигур" (WEditorShape, resizable, at least 800 × 600): the view WShapeProject shows one
/// 256 × 256 page with the shape layer FShape covering it (no frame, no mouse editing); the tabs
/// "Геометрия" (WTypesValue: "Нет", "Звезда", "Треугольник", "Овал", "Прямоугольник", "Стрелка", the
/// builder register in its order, applied at once, and the builder's panel), "Заливка" and
/// "Эффекты" (the shape panels, through the 100 ms delayed apply WTimer). The editor starts with
/// no figure; "Нет" keeps the figure drawn so far as a free polygon; "ОК" is enabled only while
/// the shape has an outline. OK applies the pending change, then writes Path + T + ".son" and the
/// page's 256 × 256 JPEG preview Path + T + ".jpg" (T a new time stamp no file of the folder has);
/// a failed write is reported, leaves neither file and keeps the window open. A texture chosen
/// outside the data folders is first copied into the user's "Texture/" folder, so the shape file
/// can name it. Cancel writes nothing.
class TWEditorShape : public QDialog {
  Q_OBJECT
 public:
  explicit TWEditorShape(QWidget* Parent = nullptr);
  ~TWEditorShape() override;

  /// Runs the window; on OK the new shape and its preview are written into the folder Path; true then.
  bool ExecuteShow(const QString& Path);

  /// The edited shape (for the shape dialog's tests and previews).
  TGR32_Shape& Shape() const;
  /// The files of the last successful OK ("" before).
  const QString& WrittenFile() const { return FWritten; }

  /// Where a texture File is kept for a shape file: File itself inside the data folders, else a copy
  /// in the user's "Texture/" folder (its own name, or a new one when another file has that name).
  /// Empty, with a message to Parent, when the copy cannot be made.
  static QString KeepTexture(QWidget* Parent, const QString& File);

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void Prepare();
  void Refresh();
  void UpdateOutline();
  bool HasOutline() const;
  void OnTypeChosen(int Index);
  bool WriteFiles();
  static QString Text(const QWidget* Owner, const char* Name);

  ProjectView* WShapeProject;
  TGR32_ShapeLayer* FShape = nullptr;  // owned by the view's page
  QTabWidget* WPageControl;
  QComboBox* WTypesValue;
  QLabel* WOutlineHint;
  TWShapeBuilderPanels* WBuilderPanels;
  TWShapeFillPanel* WFillPanel;
  TWShapeConturePanel* WConturePanel;
  TDelayedApply* WTimer;
  QPushButton* WOk = nullptr;
  QPushButton* WCancel = nullptr;
  QString FPath;
  QString FWritten;
};

}  // namespace mozaro::app
