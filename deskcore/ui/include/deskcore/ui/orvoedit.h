#pragma once
// The shared edit control: a character limit that counts a line break as one character,
// a block flag that makes it a display that still takes the focus, and paste rules that
// turn form feeds into line breaks and cut an over-long paste after asking. Single-line
// by default (Enter goes to the dialog); SetMultiLine makes it a note field. Texts go in
// and out with CR LF line breaks, as the desktop's records hold them.
#include <QPlainTextEdit>

#include "deskcore/deskcore_ui_export.h"

class DESKCORE_UI_EXPORT COrvoEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit COrvoEdit(QWidget* parent = nullptr);
  ~COrvoEdit() override;

  void SetBlockMouse(int block) { m_bBlock = block; }
  int BlockMouse() const { return m_bBlock; }
  void SetMaxChars(int limit) { m_nMaxChars = limit; }
  int MaxChars() const { return m_nMaxChars; }

  void SetMultiLine(bool multiLine);
  bool IsMultiLine() const { return m_bMultiLine; }

  // The text with CR LF line breaks, and setting it from such a text (LF alone is
  // taken as a line break too).
  QString GetWindowText() const;
  void SetWindowText(const QString& text);

  // The text's length with each CR LF counted as one character.
  int GetVirtualCharCount() const;
  static int GetVirtualCharCount(const QString& text);
  bool IsTextSelected() const;

  // Pastes the clipboard's text through the paste rules.
  virtual void Paste();

  // The longest beginning of a CR LF text that fits `room` characters, counting every
  // character but CR, never cutting a CR LF pair apart.
  static QString FitPasteText(const QString& text, int room);

 signals:
  // The field is full: a character or a paste was refused or cut at the limit.
  void fieldFull();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Typing one character: passes it on, or refuses it (beep) at the limit. Derived
  // fields call it for the characters they let through.
  void typeCharacter(QKeyEvent* event);
  void beepAndReportFull();

  // The block flag and the limit, for derived fields.
  int m_bBlock = 0;
  int m_nMaxChars = 255;

 private:
  void pasteText(QString text);
  void updateLineMode();

  bool m_bMultiLine = false;
};
