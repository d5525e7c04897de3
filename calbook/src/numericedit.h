#pragma once
// The digits-only edit of the calendar's alarm and interval fields (CNumericEdit) and the
// up-down control that steps it (its buddy: 1..99, wrapping, the Up and Down keys in the
// edit step it too). Typed characters other than digits are dropped with a beep; pasted
// text is not filtered, so reading the value checks it.
#include <QLineEdit>
#include <QWidget>

class QToolButton;

class CNumericEdit : public QLineEdit {
 public:
  explicit CNumericEdit(QWidget* parent = nullptr);

  // The value as a whole number; false after telling the user ("Please enter a whole
  // number.") with the text selected and the focus here, as a form's check does.
  bool GetWholeNumber(int& value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_strAccepted = QStringLiteral("0123456789");
};

class CUpDown : public QWidget {
 public:
  explicit CUpDown(QWidget* parent = nullptr);

  // Places itself at the right end of the buddy (which gives up that width) and steps it.
  void SetBuddy(CNumericEdit* buddy);
  CNumericEdit* Buddy() const { return m_pBuddy; }
  void SetRange(int lower, int upper);
  // One step up (+1) or down (-1) from the buddy's value, wrapping at the ends; a value
  // that does not read starts from the lower end.
  void Step(int direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CNumericEdit* m_pBuddy = nullptr;
  QToolButton* m_pUp;
  QToolButton* m_pDown;
  int m_nLower = 1;
  int m_nUpper = 99;
};
