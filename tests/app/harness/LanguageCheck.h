// Checking that a window speaks the loaded language: with the shipped English file loaded, no text a
// user sees or hears (caption, item, hint, accessible name) is Russian.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include "app/lang/LanguageStartup.h"
#include "catalogues/TQvo_Lang.h"

namespace mozaro::test {

/// The shipped English language file (window texts and messages) for the life of the object; the
/// built-in texts come back afterwards.
class TEnglishLanguage {
 public:
  TEnglishLanguage() {
    app::SetupDataFolders();
    FLoaded = app::InitLanguage(nullptr, /*ShowError=*/false);
  }
  ~TEnglishLanguage() {
    Lang().Clear();
    app::LoadMessages(Lang());
  }
  TEnglishLanguage(const TEnglishLanguage&) = delete;
  TEnglishLanguage& operator=(const TEnglishLanguage&) = delete;
  bool Loaded() const { return FLoaded; }

 private:
  bool FLoaded = false;
};

inline bool HasCyrillic(QStringView Text) {
  for (const QChar C : Text)
    if (C.unicode() >= 0x0400 && C.unicode() <= 0x052F) return true;
  return false;
}

/// "objectName what: text" for each text of Window and its controls (hidden ones too: another tab,
/// another step, a later sheet) that contains Cyrillic letters: titles, captions, list items, tab
/// texts, hints, status tips, placeholders, special values, file-type filters, the actions of its
/// menus and tool bars, and the accessible names and descriptions a screen reader speaks.
inline QStringList CyrillicTexts(QWidget* Window) {
  QStringList Found;
  const auto Check = [&Found](const QObject* Owner, const char* What, const QString& Text) {
    if (HasCyrillic(Text))
      Found << QStringLiteral("%1 %2: %3").arg(Owner->objectName(), QString::fromLatin1(What), Text);
  };
  QList<QWidget*> Widgets{Window};
  Widgets += Window->findChildren<QWidget*>();
  for (QWidget* W : Widgets) {
    if (W->isWindow()) Check(W, "title", W->windowTitle());
    Check(W, "hint", W->toolTip());
    Check(W, "status tip", W->statusTip());
    Check(W, "what's this", W->whatsThis());
    if (QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W)) {
      Check(W, "spoken name", A->text(QAccessible::Name));
      Check(W, "spoken description", A->text(QAccessible::Description));
    }
    if (auto* L = qobject_cast<QLabel*>(W)) Check(W, "text", L->text());
    if (auto* B = qobject_cast<QAbstractButton*>(W)) Check(W, "text", B->text());
    if (auto* G = qobject_cast<QGroupBox*>(W)) Check(W, "title", G->title());
    if (auto* E = qobject_cast<QLineEdit*>(W)) {
      Check(W, "text", E->text());
      Check(W, "placeholder", E->placeholderText());
    }
    if (auto* E = qobject_cast<QPlainTextEdit*>(W)) Check(W, "text", E->toPlainText());
    if (auto* C = qobject_cast<QComboBox*>(W)) {
      Check(W, "placeholder", C->placeholderText());
      for (int I = 0; I < C->count(); ++I) Check(W, "item", C->itemText(I));
    }
    if (auto* S = qobject_cast<QAbstractSpinBox*>(W)) Check(W, "special value", S->specialValueText());
    if (auto* F = qobject_cast<QFileDialog*>(W)) Check(W, "file types", F->nameFilters().join(u";;"));
    if (auto* T = qobject_cast<QTabWidget*>(W))
      for (int I = 0; I < T->count(); ++I) Check(W, "tab", T->tabText(I));
    if (auto* V = qobject_cast<QAbstractItemView*>(W); V && V->model())
      for (int R = 0; R < V->model()->rowCount(); ++R) Check(W, "item", V->model()->index(R, 0).data().toString());
  }
  for (const QAction* A : Window->findChildren<QAction*>()) {
    if (A->isSeparator()) continue;
    Check(A, "action", A->text());
    if (A->toolTip() != A->text()) Check(A, "action hint", A->toolTip());
  }
  return Found;
}

}  // namespace mozaro::test
