#pragma once
// A check box that tells when it gains and loses the focus (focusChanged), and on top
// of that sends its parent window WM_CUSTOMCHECK_SETFOCUS / _KILLFOCUS with the id its
// owner gave it.
#include <QCheckBox>

#include "deskcore/deskcore_ui_export.h"

class DESKCORE_UI_EXPORT CCustomCheck : public QCheckBox {
  Q_OBJECT
 public:
  explicit CCustomCheck(QWidget* parent = nullptr);
  explicit CCustomCheck(const QString& text, QWidget* parent = nullptr);
  ~CCustomCheck() override;

  // The value sent with the focus messages. Until it is set, the control id is sent.
  void SetID(int id) {
    m_nID = id;
    m_bIdSet = true;
  }
  int GetID() const;

 signals:
  void focusChanged(bool focused);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int m_nID = 0;
  bool m_bIdSet = false;
};
