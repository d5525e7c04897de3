#pragma once
// Finding and clicking the wizard's controls as its tests do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "platform/ui/dialog.h"

namespace wizardtest {

// The control with the given id below parent; a failure of the test when there is none.
template <typename T>
T* control(const QWidget* parent, int id) {
  T* found = platform::findControl<T>(parent, id);
  EXPECT_NE(found, nullptr) << "control " << id;
  return found;
}

// A click where a person clicks a radio button or check box: on its indicator.
inline void tick(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

}  // namespace wizardtest
