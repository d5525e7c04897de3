#include "deskcore/ui/customcheck.h"

#include "deskcore/ui/notifytarget.h"
#include "deskcore/ui/uimessages.h"
#include "platform/dialog.h"

CCustomCheck::CCustomCheck(QWidget* parent) : QCheckBox(parent) {}

CCustomCheck::CCustomCheck(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

CCustomCheck::~CCustomCheck() = default;

int CCustomCheck::GetID() const { return m_bIdSet ? m_nID : platform::controlId(this); }

void CCustomCheck::focusInEvent(QFocusEvent* event) {
  QCheckBox::focusInEvent(event);
  platform::SendMessage(deskcore::ui::NotifyTargetOf(this), deskcore::ui::WM_CUSTOMCHECK_SETFOCUS,
                        static_cast<platform::WPARAM>(GetID()), 0);
}

void CCustomCheck::focusOutEvent(QFocusEvent* event) {
  QCheckBox::focusOutEvent(event);
  platform::SendMessage(deskcore::ui::NotifyTargetOf(this), deskcore::ui::WM_CUSTOMCHECK_KILLFOCUS,
                        static_cast<platform::WPARAM>(GetID()), 0);
}
