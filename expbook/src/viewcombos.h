#pragma once
// Combo boxes of the expense view that tell when their list opens and closes. The close
// is told from the event loop, after a selection the person confirmed in the list.
#include <QMetaObject>
#include <functional>

namespace expbook {

template <class Base>
class DropDownCombo : public Base {
 public:
  using Base::Base;
  std::function<void(bool open)> onDropDown;

  void showPopup() override {
    if (onDropDown) onDropDown(true);
    Base::showPopup();
  }
  void hidePopup() override {
    Base::hidePopup();
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (onDropDown) onDropDown(false);
        },
        Qt::QueuedConnection);
  }
};

}  // namespace expbook
