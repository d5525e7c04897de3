#pragma once
// The text sinks that write into windows: a dialog's static text, or an edit field that
// grows at its end. The sinks themselves and the dump are the engine's
// (regwizard/enginecore/sinks.h).
#include <QByteArrayView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

#include <regwizard/data/clock.h>
#include <regwizard/enginecore/sinks.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

// Sets a dialog's static text (a QLabel with that control id); nothing without one.
class REGWIZARD_WIZARD_EXPORT DialogStaticDisplayer : public engine::Displayer {
 public:
  DialogStaticDisplayer(QWidget* dialog, int controlId, data::Clock& clock = data::systemClock());
  void clear() override;

 protected:
  void rawWrite(QByteArrayView bytes) override;

 private:
  QPointer<QLabel> label_;
};

// Appends to an edit field at its end, keeping the end in view. Without a field (the
// program's diagnostic log until one is attached) it shows nothing.
class REGWIZARD_WIZARD_EXPORT TextDisplayer : public engine::Displayer {
 public:
  explicit TextDisplayer(QPlainTextEdit* edit = nullptr, data::Clock& clock = data::systemClock());
  void attach(QPlainTextEdit* edit) { edit_ = edit; }
  void clear() override;

 protected:
  void rawWrite(QByteArrayView bytes) override;

 private:
  QPointer<QPlainTextEdit> edit_;
};

}  // namespace regwizard::wizard
