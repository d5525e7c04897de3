#pragma once
// Buttons drawn from bitmaps: COrvoBitmapButton shows one of four pictures (normal,
// pressed, focused, disabled) with light grey shown in the button-face colour, and loads
// them again when the colours change; COwnerDrawButton adds a raised or sunken 3-D frame,
// a title under the picture and a focus frame.
#include <QAbstractButton>
#include <QPixmap>
#include <QString>

#include "deskcore/deskcore_ui_export.h"

class DESKCORE_UI_EXPORT COrvoBitmapButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit COrvoBitmapButton(QWidget* parent = nullptr);
  ~COrvoBitmapButton() override;

  // Loads the bitmaps of the module by id (0 = not wanted). The normal one must load;
  // 1 when every requested bitmap loaded, else 0.
  int LoadBitmaps(const QString& module, unsigned normal, unsigned selected = 0, unsigned focused = 0,
                  unsigned disabled = 0);
  // Loads one bitmap of the module that holds the four pictures side by side (normal,
  // pressed, focused, disabled). 1 when it loaded, else 0.
  int LoadBitmapStates(const QString& module, unsigned id);
  // Makes the button as large as its normal picture.
  void SizeToContent();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The picture for the button's state, as the bitmap button chooses it.
  const QPixmap& currentBitmap() const;

  QPixmap m_bitmap, m_bitmapSel, m_bitmapFocus, m_bitmapDisabled;

 private:
  QString m_module;
  unsigned m_ids[4] = {};
  bool m_bStates = false;  // the four pictures come from one bitmap (m_ids[0])
};

class DESKCORE_UI_EXPORT COwnerDrawButton : public COrvoBitmapButton {
  Q_OBJECT
 public:
  explicit COwnerDrawButton(QWidget* parent = nullptr);
  ~COwnerDrawButton() override;

  // Keeps the title, makes the button a visible child of the parent with that id and
  // rectangle, and loads the bitmap id as its normal picture. 1 on success.
  int Create(int id, const QRect& rect, QWidget* parent, const QString& title, unsigned bitmapId,
             const QString& module);
  QString GetTitle() const { return m_strTitle; }

  // The rectangles of one button, from the button rectangle and the picture size.
  struct TOOLBUTTONRECTS {
    QRect button, picture, title, focus;
  };
  static TOOLBUTTONRECTS CalculateButtonRects(const QRect& button, const QSize& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_strTitle;
};
