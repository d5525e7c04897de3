/*
 * A check box that tells its notify target when it gains or loses the focus: the focus events emit
 * a signal, which the constructor connects to a message carrying the control's id.
 */
#include "deskcore/ui/customcheck.h"

#include "deskcore/ui/notifytarget.h"
#include "deskcore/ui/uimessages.h"
#include "platform/ui/dialog.h"

CCustomCheck::CCustomCheck(QWidget* parent) : CCustomCheck(QString(), parent) {}

CCustomCheck::CCustomCheck(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  connect(this, &CCustomCheck::focusChanged, this, [this](bool focused) {
    using namespace deskcore::ui;
    platform::SendMessage(NotifyTargetOf(this), focused ? WM_CUSTOMCHECK_SETFOCUS : WM_CUSTOMCHECK_KILLFOCUS,
                          static_cast<platform::WPARAM>(GetID()), 0);
  });
}

CCustomCheck::~CCustomCheck() = default;

// An id stored in the control wins over the platform's id for the widget.
int CCustomCheck::GetID() const { return m_bIdSet ? m_nID : platform::controlId(this); }

void CCustomCheck::focusInEvent(QFocusEvent* event) {
  QCheckBox::focusInEvent(event);
  emit focusChanged(true);
}

void CCustomCheck::focusOutEvent(QFocusEvent* event) {
  QCheckBox::focusOutEvent(event);
  emit focusChanged(false);
}
