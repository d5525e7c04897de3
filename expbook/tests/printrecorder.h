#pragma once
// A paint device for print tests that keeps every text drawn on it with its place and
// page, and draws nothing; and a runner of the component view's print cycle onto it, page
// by page, as the platform's page loop runs it on a printer.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <vector>

#include "deskcore/ui/componentview.h"

namespace expbooktest {

struct PrintedText {
  int page;
  QString text;
  QPointF at;
  double width = 0;  // on the page
};

class RecordingEngine : public QPaintEngine {
 public:
  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QTransform& t = painter()->transform();
    texts.push_back({page, item.text(), t.map(p), t.mapRect(QRectF(p, QSizeF(item.width(), 1))).width()});
  }
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawEllipse(const QRectF&) override {}
  Type type() const override { return QPaintEngine::User; }

  int page = 0;
  std::vector<PrintedText> texts;
};

class RecordingDevice : public QPaintDevice {
 public:
  RecordingDevice(QSize size, int dpi) : size_(size), dpi_(dpi) {}
  ~RecordingDevice() override = default;
  QPaintEngine* paintEngine() const override { return &engine; }
  mutable RecordingEngine engine;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmWidthMM:
        return size_.width() * 254 / dpi_ / 10;
      case PdmHeightMM:
        return size_.height() * 254 / dpi_ / 10;
      case PdmNumColors:
        return 0x7fffffff;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return dpi_;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  QSize size_;
  int dpi_;
};

// Runs a print job of the view onto pages of that size (no print dialog: the view's
// options as they are); the pages printed, at most maxPages.
inline int runPrintJob(CComponentView* view, QPaintDevice& device, int maxPages = 60) {
  platform::PrintInfo info;
  info.direct = true;
  if (!view->OnPreparePrinting(info)) return 0;
  QPainter painter(&device);
  view->OnBeginPrinting(painter, info);
  int printed = 0;
  for (int page = 1; page <= maxPages; ++page) {
    info.currentPage = page;
    view->OnPrepareDC(painter, &info);
    if (!info.continuePrinting) break;
    if (auto* recorder = dynamic_cast<RecordingEngine*>(device.paintEngine())) recorder->page = page;
    info.drawRect = QRect(0, 0, device.width(), device.height());
    painter.save();
    view->OnPrint(painter, info);
    painter.restore();
    ++printed;
  }
  view->OnEndPrinting(painter, info);
  return printed;
}

}  // namespace expbooktest
