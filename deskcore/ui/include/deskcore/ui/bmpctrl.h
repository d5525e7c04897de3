#pragma once
// A control that shows one frame of a strip of equally wide pictures.
#include <QPixmap>
#include <QWidget>

#include "deskcore/deskcore_ui_export.h"

class DESKCORE_UI_EXPORT CBmpCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CBmpCtrl(QWidget* parent = nullptr);
  ~CBmpCtrl() override;

  // Makes the class "BmpCtrl" known by name; non-zero when it is afterwards.
  static int RegisterThisClass();

  // Keeps the strip (not owned) and its frame count; frame 0 becomes current and the
  // control takes the size of one frame, keeping its top-left corner.
  void SetBitmap(const QPixmap* strip, int frames);
  // 0 for a frame outside 0 .. frames - 1 (nothing changes); else it becomes current and
  // is shown at once when redraw is non-zero; 1.
  int SetFrame(int frame, int redraw = 1);
  int GetFrame() const { return m_nFrame; }
  QSize FrameSize() const { return QSize(m_nFrameWidth, m_nFrameHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QPixmap* m_pBitmap = nullptr;
  int m_nFrames = 0;
  int m_nFrame = 0;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;
};
