// Filling in the fields of a window by their designed names, as the form tests do.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QtTest>

#include "harness/ModalDriver.h"

namespace mozaro::test {

/// The control named Name; a missing one ends the test run at once (it is a fault of the window).
template <typename T = QWidget>
T* Get(const QWidget* Parent, const QString& Name) {
  T* Control = Child<T>(Parent, Name);
  if (!Control) qFatal("no control %s", qPrintable(Name));
  return Control;
}

/// Replaces the text of the line edit Field by typing Text, as a user does.
inline void Type(QWidget* Dialog, const char* Field, const QString& Text) {
  auto* Edit = Get<QLineEdit>(Dialog, QString::fromLatin1(Field));
  Edit->selectAll();
  QTest::keyClicks(Edit, Text);
}

/// Chooses the item Text of the combo box List, as a user's click does (activated is emitted).
inline void Choose(QWidget* Dialog, const char* List, const QString& Text) {
  auto* C = Get<QComboBox>(Dialog, QString::fromLatin1(List));
  const int I = C->findText(Text);
  QVERIFY2(I >= 0, qPrintable(Text));
  C->setCurrentIndex(I);
  emit C->activated(I);
}

}  // namespace mozaro::test
