// Writes the shipped skins: a folder per skin with "Skin.qss" (a Qt style sheet meant to sit over
// the Fusion style) and "Background.jpg" (the 1920 x 1080 picture behind the project view's
// pages). Both skins come from one style-sheet template filled with each skin's colours, so they
// style the same controls the same way and differ only in colour.
//
// "Skin.qss" opens with a comment listing the skin's palette, one "role: #rrggbb" per line
// (Window, WindowText, Base, AlternateBase, Text, Button, ButtonText, Highlight, HighlightedText,
// ToolTipBase, ToolTipText, PlaceholderText, Link, Mid, Dark, Light), for the program to set as
// the application palette under the sheet: the palette colours what the sheet does not reach
// (Fusion's check marks, custom-painted views).
//
// Usage: make-look-skins SKIN_FOLDER      (normally data/Skin)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

namespace {

/// The colours of a skin, by the names the template uses ("@Window" …).
struct TSkin {
  // Names the skin's folder under the root given on the command line, and is also put into the
  // head comment of "Skin.qss"; it is read with fromLatin1, so it must stay Latin-1 text.
  const char* Folder;
  // Keys carry no leading '@'. Each name in PaletteRoles must be present, because StyleSheet looks
  // those up with at(). The other keys only feed "@Name" spots in the template.
  std::map<QString, QString> Colors;
  // Background blends between these two by its weight T: T = 0 gives BackInner, near the light's
  // centre, and T = 1 gives BackOuter.
  QColor BackInner, BackOuter;  // background picture: centre and edge
};

// main walks this array in order and writes one complete folder per entry, so adding a skin here
// is enough to ship it.
const TSkin Skins[] = {
    {"Office 2007 Black",
     {{"Window", "#3b3b3d"},
      {"WindowText", "#ededed"},
      {"Base", "#262628"},
      {"AlternateBase", "#2e2e31"},
      {"Text", "#ededed"},
      {"Button", "#4a4a4d"},
      {"ButtonText", "#f2f2f2"},
      {"Highlight", "#f0a830"},
      {"HighlightedText", "#1b1b1b"},
      {"ToolTipBase", "#fff7d6"},
      {"ToolTipText", "#202020"},
      {"PlaceholderText", "#9a9a9a"},
      {"Link", "#ffc45a"},
      {"Mid", "#5c5c60"},
      {"Dark", "#161617"},
      {"Light", "#6a6a6e"},
      // Template-only colours.
      {"Chrome", "#232325"},
      {"ChromeText", "#f5f5f5"},
      {"BarTop", "#58585c"},
      {"BarBottom", "#38383b"},
      {"Border", "#141415"},
      {"Frame", "#5f5f63"},
      {"ButtonTop", "#5c5c60"},
      {"ButtonBottom", "#434346"},
      {"HoverTop", "#ffe9a8"},
      {"HoverBottom", "#ffc54f"},
      {"HoverText", "#1b1b1b"},
      {"PressTop", "#f9b650"},
      {"PressBottom", "#e98f26"},
      {"Disabled", "#808084"},
      {"Handle", "#6c6c70"},
      {"HandleHover", "#8a8a8f"},
      {"Groove", "#2b2b2e"}},
     QColor(0x4d, 0x50, 0x56), QColor(0x17, 0x18, 0x1a)},
    {"Office 2007 Silver",
     {{"Window", "#e8ebef"},
      {"WindowText", "#1e1e1e"},
      {"Base", "#ffffff"},
      {"AlternateBase", "#f3f5f8"},
      {"Text", "#1e1e1e"},
      {"Button", "#eef1f4"},
      {"ButtonText", "#1e1e1e"},
      {"Highlight", "#f5b53f"},
      {"HighlightedText", "#1b1b1b"},
      {"ToolTipBase", "#fffbe6"},
      {"ToolTipText", "#202020"},
      {"PlaceholderText", "#8c8f94"},
      {"Link", "#1f5fa8"},
      {"Mid", "#b4bac2"},
      {"Dark", "#7d848d"},
      {"Light", "#ffffff"},
      {"Chrome", "#d3d8de"},
      {"ChromeText", "#1e1e1e"},
      {"BarTop", "#fafbfc"},
      {"BarBottom", "#d8dde4"},
      {"Border", "#9aa3ae"},
      {"Frame", "#b7bec7"},
      {"ButtonTop", "#ffffff"},
      {"ButtonBottom", "#dde2e8"},
      {"HoverTop", "#fff3c4"},
      {"HoverBottom", "#ffd56b"},
      {"HoverText", "#1b1b1b"},
      {"PressTop", "#ffc96b"},
      {"PressBottom", "#f5a530"},
      {"Disabled", "#9ba0a6"},
      {"Handle", "#c2c8cf"},
      {"HandleHover", "#a5adb7"},
      {"Groove", "#eceef1"}},
     QColor(0xf4, 0xf6, 0xf8), QColor(0xb9, 0xc1, 0xcb)},
};

// Fixes the order of the "role: #rrggbb" lines in the sheet's head comment. Each entry must be a
// key in every skin's Colors, or StyleSheet throws std::out_of_range.
const char* const PaletteRoles[] = {"Window",     "WindowText",      "Base",        "AlternateBase",
                                    "Text",       "Button",          "ButtonText",  "Highlight",
                                    "HighlightedText", "ToolTipBase", "ToolTipText", "PlaceholderText",
                                    "Link",       "Mid",             "Dark",        "Light"};

// The style sheet, with "@Name" for the skin's colours. Sections follow the editor's parts: the
// window and its frames, menus, tool bars, buttons, inputs, lists, tabs and the gallery's tool
// box, scroll bars, the status bar and tool tips.
const char* const Template = R"QSS(
/* ---- Window and frames ---- */
QWidget {
  color: @WindowText;
  background-color: @Window;
  selection-color: @HighlightedText;
  selection-background-color: @Highlight;
}
QWidget:disabled {
  color: @Disabled;
}
QMainWindow::separator, QSplitter::handle {
  background-color: @Chrome;
}
QSplitter::handle:hover {
  background-color: @Highlight;
}
QSplitter::handle:horizontal {
  width: 5px;
}
QSplitter::handle:vertical {
  height: 5px;
}
QFrame[frameShape="4"], QFrame[frameShape="5"] {
  color: @Frame;
}
QGroupBox {
  border: 1px solid @Frame;
  border-radius: 3px;
  margin-top: 1.2em;
  padding-top: 4px;
}
QGroupBox::title {
  subcontrol-origin: margin;
  left: 8px;
  padding: 0 4px;
}
QLabel {
  background-color: transparent;
}
QLabel:disabled {
  color: @Disabled;
}

/* ---- Menus ---- */
QMenuBar {
  color: @ChromeText;
  background-color: @Chrome;
  border-bottom: 1px solid @Border;
  padding: 1px;
}
QMenuBar::item {
  background: transparent;
  padding: 4px 10px;
  border-radius: 2px;
}
QMenuBar::item:selected {
  color: @HoverText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverTop, stop:1 @HoverBottom);
}
QMenuBar::item:pressed {
  color: @HoverText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @PressTop, stop:1 @PressBottom);
}
QMenu {
  color: @Text;
  background-color: @Base;
  border: 1px solid @Border;
  padding: 3px;
}
QMenu::item {
  padding: 5px 24px 5px 28px;
  border: 1px solid transparent;
  border-radius: 2px;
}
QMenu::item:selected {
  color: @HoverText;
  border-color: @PressBottom;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverTop, stop:1 @HoverBottom);
}
QMenu::item:disabled {
  color: @Disabled;
  background: transparent;
  border-color: transparent;
}
QMenu::separator {
  height: 1px;
  margin: 4px 6px 4px 28px;
  background: @Frame;
}
QMenu::icon {
  padding-left: 4px;
}
QMenu::indicator {
  width: 13px;
  height: 13px;
  left: 6px;
}
QMenu::indicator:non-exclusive:checked, QMenu::indicator:exclusive:checked {
  border: 1px solid @PressBottom;
  border-radius: 2px;
  background-color: @Highlight;
}

/* ---- Tool bars and tool buttons ---- */
QToolBar {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @BarTop, stop:1 @BarBottom);
  border: none;
  border-bottom: 1px solid @Border;
  spacing: 2px;
  padding: 2px;
}
QToolBar::separator {
  background: @Frame;
  width: 1px;
  height: 1px;
  margin: 4px;
}
QToolButton {
  background: transparent;
  border: 1px solid transparent;
  border-radius: 3px;
  padding: 3px;
}
QToolButton:hover {
  color: @HoverText;
  border-color: @PressBottom;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverTop, stop:1 @HoverBottom);
}
QToolButton:pressed, QToolButton:checked {
  color: @HoverText;
  border-color: @PressBottom;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @PressTop, stop:1 @PressBottom);
}
QToolButton:disabled {
  color: @Disabled;
}
QToolButton[popupMode="1"] {
  padding-right: 14px;
}
QToolButton::menu-button {
  border-left: 1px solid transparent;
  width: 12px;
}
QToolButton::menu-button:hover {
  border-left-color: @PressBottom;
}

/* ---- Push buttons ---- */
QPushButton {
  color: @ButtonText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @ButtonTop, stop:1 @ButtonBottom);
  border: 1px solid @Border;
  border-radius: 3px;
  padding: 4px 14px;
  min-height: 16px;
}
QPushButton:hover {
  color: @HoverText;
  border-color: @PressBottom;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverTop, stop:1 @HoverBottom);
}
QPushButton:pressed, QPushButton:checked {
  color: @HoverText;
  border-color: @PressBottom;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @PressTop, stop:1 @PressBottom);
}
QPushButton:default {
  border-color: @Highlight;
}
QPushButton:focus {
  border-color: @Highlight;
}
QPushButton:disabled {
  color: @Disabled;
  background: @Button;
  border-color: @Frame;
}

/* ---- Inputs ---- */
QLineEdit, QAbstractSpinBox, QComboBox, QPlainTextEdit, QTextEdit {
  color: @Text;
  background-color: @Base;
  border: 1px solid @Frame;
  border-radius: 2px;
  padding: 2px 4px;
}
QLineEdit:hover, QAbstractSpinBox:hover, QComboBox:hover, QPlainTextEdit:hover, QTextEdit:hover {
  border-color: @PressBottom;
}
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus, QPlainTextEdit:focus, QTextEdit:focus {
  border-color: @Highlight;
}
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
  color: @Disabled;
  background-color: @Window;
}
QComboBox QAbstractItemView {
  color: @Text;
  background-color: @Base;
  border: 1px solid @Border;
  selection-color: @HoverText;
  selection-background-color: @HoverBottom;
}
QCheckBox, QRadioButton {
  background: transparent;
  spacing: 6px;
}
QCheckBox::indicator, QRadioButton::indicator {
  width: 13px;
  height: 13px;
  border: 1px solid @Frame;
  background-color: @Base;
}
QCheckBox::indicator {
  border-radius: 2px;
}
QRadioButton::indicator {
  border-radius: 7px;
}
QCheckBox::indicator:hover, QRadioButton::indicator:hover {
  border-color: @PressBottom;
}
QCheckBox::indicator:checked, QRadioButton::indicator:checked {
  border-color: @PressBottom;
  background-color: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 @HoverBottom, stop:0.55 @Highlight, stop:0.6 @Base, stop:1 @Base);
}
QCheckBox::indicator:checked {
  background-color: @Highlight;
}
QCheckBox::indicator:indeterminate {
  background-color: @Mid;
}
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled {
  border-color: @Disabled;
  background-color: @Window;
}
QSlider::groove:horizontal {
  height: 4px;
  background: @Groove;
  border: 1px solid @Frame;
  border-radius: 2px;
}
QSlider::groove:vertical {
  width: 4px;
  background: @Groove;
  border: 1px solid @Frame;
  border-radius: 2px;
}
QSlider::handle:horizontal, QSlider::handle:vertical {
  width: 12px;
  height: 12px;
  margin: -5px;
  border: 1px solid @PressBottom;
  border-radius: 6px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverTop, stop:1 @HoverBottom);
}
QSlider::sub-page:horizontal {
  background: @Highlight;
  border-radius: 2px;
}
QProgressBar {
  color: @Text;
  background-color: @Base;
  border: 1px solid @Frame;
  border-radius: 2px;
  text-align: center;
}
QProgressBar::chunk {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverTop, stop:1 @PressBottom);
}

/* ---- Lists, trees and tables ---- */
QAbstractItemView {
  color: @Text;
  background-color: @Base;
  alternate-background-color: @AlternateBase;
  border: 1px solid @Frame;
  selection-color: @HoverText;
  selection-background-color: @HoverBottom;
}
QAbstractItemView::item:hover {
  color: @HoverText;
  background-color: @HoverTop;
}
QAbstractItemView::item:selected {
  color: @HoverText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverBottom, stop:1 @PressBottom);
}
QHeaderView::section {
  color: @ButtonText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @ButtonTop, stop:1 @ButtonBottom);
  border: none;
  border-right: 1px solid @Frame;
  border-bottom: 1px solid @Frame;
  padding: 3px 6px;
}

/* ---- Tabs and the gallery's tool box ---- */
QTabWidget::pane {
  border: 1px solid @Frame;
  top: -1px;
}
QTabBar::tab {
  color: @WindowText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @ButtonTop, stop:1 @ButtonBottom);
  border: 1px solid @Frame;
  border-bottom: none;
  border-top-left-radius: 3px;
  border-top-right-radius: 3px;
  padding: 4px 12px;
  margin-right: 1px;
}
QTabBar::tab:hover {
  color: @HoverText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverTop, stop:1 @HoverBottom);
}
QTabBar::tab:selected {
  color: @Text;
  background: @Base;
  border-color: @Highlight;
  border-bottom: none;
}
QTabBar::tab:!selected {
  margin-top: 2px;
}
QToolBox {
  background-color: @Window;
}
QToolBox::tab {
  color: @ChromeText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @BarTop, stop:1 @BarBottom);
  border: 1px solid @Border;
  border-radius: 2px;
  padding-left: 6px;
  font-weight: bold;
}
QToolBox::tab:hover {
  color: @HoverText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @HoverTop, stop:1 @HoverBottom);
}
QToolBox::tab:selected {
  color: @HoverText;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @PressTop, stop:1 @PressBottom);
}
QToolBox > QScrollArea, QToolBox > QScrollArea > QWidget > QWidget {
  background-color: @Window;
}

/* ---- Scroll bars ---- */
QScrollBar:vertical {
  width: 12px;
  background: @Groove;
  margin: 0;
  border: none;
}
QScrollBar:horizontal {
  height: 12px;
  background: @Groove;
  margin: 0;
  border: none;
}
QScrollBar::handle:vertical {
  min-height: 24px;
  margin: 2px;
  border-radius: 4px;
  background: @Handle;
}
QScrollBar::handle:horizontal {
  min-width: 24px;
  margin: 2px;
  border-radius: 4px;
  background: @Handle;
}
QScrollBar::handle:hover {
  background: @HandleHover;
}
QScrollBar::add-line, QScrollBar::sub-line {
  width: 0;
  height: 0;
  border: none;
  background: none;
}
QScrollBar::add-page, QScrollBar::sub-page {
  background: none;
}
QAbstractScrollArea::corner {
  background: @Groove;
}

/* ---- Status bar and tool tips ---- */
QStatusBar {
  color: @ChromeText;
  background-color: @Chrome;
  border-top: 1px solid @Border;
}
QStatusBar::item {
  border: none;
  border-right: 1px solid @Frame;
}
QStatusBar QLabel {
  color: @ChromeText;
  padding: 0 6px;
}
QToolTip {
  color: @ToolTipText;
  background-color: @ToolTipBase;
  border: 1px solid @PressBottom;
  padding: 3px;
}
)QSS";

// Builds the head comment from the palette roles, fills the template's "@Name" spots with the
// skin's colours, and returns head followed by body.
QString StyleSheet(const TSkin& Skin) {
  // The %1 is filled with the folder name, so the head names the skin it belongs to.
  QString Head = QStringLiteral("/* Skin \"%1\" of Mozaro, over the Fusion style; written by tools/make-look-skins.cpp.\n"
                                "   Palette of the skin, set under this sheet:\n")
                     .arg(QString::fromLatin1(Skin.Folder));
  // Colors.at throws std::out_of_range for a role the skin lacks, which ends the program instead
  // of writing an incomplete palette.
  for (const char* Role : PaletteRoles)
    Head += QStringLiteral("   %1: %2\n").arg(QString::fromLatin1(Role), Skin.Colors.at(QString::fromLatin1(Role)));
  // Closes the comment, so the palette lines are never read as style rules.
  Head += QStringLiteral("*/\n");
  // The template is ASCII, so fromLatin1 keeps it byte for byte.
  QString Body = QString::fromLatin1(Template);
  // Longest names first, so "@HoverTop" is not taken for "@Hover" + "Top".
  std::vector<std::pair<QString, QString>> Sorted(Skin.Colors.begin(), Skin.Colors.end());
  // The map iterates alphabetically, so "Button" comes before "ButtonTop". Replacing "@Button"
  // first would turn "@ButtonTop" into "#eef1f4Top" for Silver. The same holds for
  // Window/WindowText, Handle/HandleHover and Chrome/ChromeText. Names of equal length can't be
  // prefixes of each other, so the sort not being stable does no harm.
  std::sort(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) { return A.first.size() > B.first.size(); });
  // QString::replace swaps every occurrence of the placeholder in one pass per name.
  for (const auto& [Name, Value] : Sorted) Body.replace(u'@' + Name, Value);
  // Any '@' left over means the template uses a name this skin does not define. The sheet is still
  // returned and written; only this warning shows it.
  if (Body.contains(u'@')) std::fprintf(stderr, "warning: an unknown colour name is left in the sheet\n");
  // Head goes first, so the palette comment opens the file.
  return Head + Body;
}

/// A calm backdrop: a soft light from the upper middle fading to the edges, with gentle
/// diagonal bands, dithered by a fixed hash so the JPEG shows no steps.
QImage Background(const TSkin& Skin) {
  // Fixed at 1920 x 1080 whatever the skin.
  constexpr int W = 1920, H = 1080;
  // RGB32 has no alpha, which matches JPEG; every pixel is written below, so the image is not
  // cleared first.
  QImage Image(W, H, QImage::Format_RGB32);
  // The light sits at (960, 410.4). Reach is about 1440, so even the farthest pixel, a bottom
  // corner at about 1274 stretched units away, gets D near 0.88. The edges therefore stay a little
  // short of the full BackOuter.
  const double Cx = W * 0.5, Cy = H * 0.38, Reach = std::hypot(W * 0.62, H * 0.75);
  for (int Y = 0; Y < H; ++Y) {
    auto* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < W; ++X) {
      // Vertical distance is stretched by 1.25, so the light falls off faster up and down than
      // sideways, giving a wide oval. The min clamp keeps D at most 1.
      const double D = std::min(1.0, std::hypot(X - Cx, (Y - Cy) * 1.25) / Reach);
      // Smoothstep eases both ends. D = 0.25 gives 0.156, D = 0.5 gives 0.5 and D = 0.75 gives
      // 0.844, so the centre stays flat and the fade has no visible rim.
      double T = D * D * (3 - 2 * D);  // smoothstep
      // Bands run along lines where X + 0.6·Y is constant, with one period every 2π·260 ≈ 1634
      // units of that sum. Their swing is ±0.035 at the centre and shrinks to half that where D
      // reaches 1.
      T += 0.035 * std::sin((X + Y * 0.6) / 260.0) * (1 - D * 0.5);
      // The bands can push T below 0 near the centre, so T is clamped back into 0..1 before it is
      // used as a blend weight.
      T = std::clamp(T, 0.0, 1.0);
      // A hash of the pixel's coordinates only, with no random source, so each run writes the same
      // picture.
      uint32_t Hash = uint32_t(X) * 73856093u ^ uint32_t(Y) * 19349663u;
      // The xor-shifts and the multiply spread the coordinate bits, so the low byte used below
      // varies from pixel to pixel without a visible pattern.
      Hash ^= Hash >> 13;
      Hash *= 0x5bd1e995u;
      Hash ^= Hash >> 15;
      // The low 8 bits are mapped to 0..1, centred and scaled, giving an offset in −0.6..+0.6
      // colour levels. That is just enough to break up steps between neighbouring levels.
      const double Dither = (double(Hash & 0xFF) / 255.0 - 0.5) * 1.2;
      // Linear blend plus dither, rounded and clamped to 0..255. Example for the Black skin's red
      // channel: inner 77, outer 23, T = 0.5 and dither 0 give 77 + (23 − 77)·0.5 = 50.
      auto Mix = [&](int A, int B) { return std::clamp(int(std::lround(A + (B - A) * T + Dither)), 0, 255); };
      // All three channels share one T and one dither value, so the dither shifts brightness
      // without tinting the pixel.
      Row[X] = qRgb(Mix(Skin.BackInner.red(), Skin.BackOuter.red()), Mix(Skin.BackInner.green(), Skin.BackOuter.green()),
                    Mix(Skin.BackInner.blue(), Skin.BackOuter.blue()));
    }
  }
  // Returned by value; main hands it straight to the JPEG writer.
  return Image;
}

// Returns true only if opening, writing every byte and committing all succeed. It does not create
// folders; main makes each skin folder before calling it.
bool WriteText(const QString& Path, const QString& Text) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed run
  // leaves any earlier file in place.
  QSaveFile File(Path);
  const QByteArray Bytes = Text.toUtf8();
  // The && chain stops at the first failure. An uncommitted QSaveFile is discarded when it goes
  // out of scope.
  return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size() && File.commit();
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the skin root, is accepted; a wrong count exits with status 2 before
  // anything is written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-look-skins SKIN_FOLDER\n");
    return 2;
  }
  // The argument is decoded with the local 8-bit encoding, so folder names typed in the user's
  // locale map to the right path.
  const QDir Root(QString::fromLocal8Bit(argv[1]));
  bool Ok = true;
  for (const TSkin& Skin : Skins) {
    const QDir Folder(Root.filePath(QString::fromLatin1(Skin.Folder)));
    // A folder that can't be made stops the whole run with status 1, skipping later skins. A
    // failed file write, by contrast, lets the loop go on.
    if (!QDir().mkpath(Folder.absolutePath())) return 1;
    // The write comes before "&& Ok", so it is still attempted after an earlier failure; each step
    // below uses the same order.
    Ok = WriteText(Folder.filePath(QStringLiteral("Skin.qss")), StyleSheet(Skin)) && Ok;
    // The format is named outright, so the writer does not have to guess it from the suffix.
    QImageWriter Writer(Folder.filePath(QStringLiteral("Background.jpg")), "jpeg");
    // Quality 85 on Qt's 0..100 scale.
    Writer.setQuality(85);
    Writer.setOptimizedWrite(true);
    // The picture is rebuilt for each skin from its own BackInner and BackOuter.
    Ok = Writer.write(Background(Skin)) && Ok;
    // The licence note is the same text for every skin.
    Ok = WriteText(Folder.filePath(QStringLiteral("COPYING")),
                   QStringLiteral("Made by tools/make-look-skins.cpp of Mozaro; part of Mozaro, under Mozaro's licence.\n")) &&
         Ok;
  }
  // Any failed write ends in this one message and status 1; the single message does not say which
  // file failed.
  if (!Ok) std::fprintf(stderr, "cannot write the skins\n");
  return Ok ? 0 : 1;
}
