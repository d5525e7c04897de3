#pragma once
// Combo boxes of the expense view that tell when their list opens and closes. The close
// is told from the event loop, after a selection the person confirmed in the list, and
// only for a list that was opened.
#include <QMetaObject>
#include <functional>
#include <utility>

namespace expbook {

template <class Base>
class DropDownCombo : public Base {
 public:
  using Base::Base;
  std::function<void(bool open)> onDropDown;

  void showPopup() override {
    open_ = true;
    if (onDropDown) onDropDown(true);
    Base::showPopup();
  }
  void hidePopup() override {
    Base::hidePopup();
    // The combo also closes its list whenever it is hidden itself (its view goes behind
    // another module): only a list that was opened is told closed.
    if (!std::exchange(open_, false)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (onDropDown) onDropDown(false);
        },
        Qt::QueuedConnection);
  }

 private:
  bool open_ = false;
};

}  // namespace expbook
