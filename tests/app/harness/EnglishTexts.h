// Windows in English: the shipped language file loaded for a scope, and every text of a window that a
// user sees or a screen reader speaks which is still Russian.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/lang/LanguageStartup.h"
#include "catalogues/TQvo_Lang.h"

namespace mozaro::test {

/// The shipped English language file and its messages while the object lives; the built-in texts after.
class TEnglishScope {
 public:
  TEnglishScope() : FLoaded(Lang().LoadSon(app::LanguageFilePath())) { app::LoadMessages(Lang()); }
  ~TEnglishScope() {
    Lang().Clear();
    app::LoadMessages(Lang());
  }
  bool Loaded() const { return FLoaded; }

 private:
  bool FLoaded;
};

/// Whether Text holds a Cyrillic letter.
inline bool HasCyrillic(const QString& Text) {
  for (const QChar C : Text)
    if (C.unicode() >= 0x0400 && C.unicode() <= 0x052F) return true;
  return false;
}

/// The texts of Window and everything in it (hidden parts too: they are shown later) that hold Cyrillic,
/// as "object: what: text": titles, captions, items, hints, placeholders, file-type filters, menu
/// entries, and the accessible names and descriptions a screen reader gets.
inline QStringList RussianTexts(QWidget* Window) {
  QStringList Found;
  const auto Check = [&Found](const QObject* O, const char* What, const QString& Text) {
    if (HasCyrillic(Text)) Found << QStringLiteral("%1: %2: %3").arg(O->objectName(), QString::fromLatin1(What), Text);
  };
  QList<QWidget*> Widgets{Window};
  Widgets += Window->findChildren<QWidget*>();
  for (QWidget* W : Widgets) {
    if (W->isWindow()) Check(W, "title", W->windowTitle());
    Check(W, "hint", W->toolTip());
    Check(W, "status tip", W->statusTip());
    Check(W, "what's this", W->whatsThis());
    if (QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W)) {
      Check(W, "accessible name", A->text(QAccessible::Name));
      Check(W, "accessible description", A->text(QAccessible::Description));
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
  }
  for (const QAction* A : Window->findChildren<QAction*>()) {
    Check(A, "text", A->text());
    Check(A, "hint", A->toolTip());
  }
  return Found;
}

}  // namespace mozaro::test
