#pragma once
// Script-built windows that show or hold a text: captions (CAPTION), text fields (EDIT),
// group-box frames (BOX), etched rules (HORIZRULE), pictures (GRAPHIC) and invisible
// holders of a fixed value (DATAHOLDER).
#include <QByteArray>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <regwizard/engine/dib.h>
#include <regwizard/engine/wzwind.h>
#include <regwizard/enginecore/script.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

class QLineEdit;
class QPlainTextEdit;

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT WzCaption : public QLabel, public engine::WzWind {
 public:
  static constexpr int kControlId = 1;

  WzCaption(QWidget* parent, const engine::StatementArguments& arguments);
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;
  // "C" centres the text, "R" puts it on the right.
  void applyAlignment(char first, char second) override;
};

// A single-line field up to 24 high; a taller one takes several lines and the Enter key.
class REGWIZARD_WIZARD_EXPORT WzEdit : public QWidget, public engine::WzWind {
 public:
  static constexpr int kControlId = 1;
  static constexpr int kSingleLineHeight = 24;

  // The flags are the default flags current when the field is built; startsTabGroup
  // marks the first field after a page statement.
  WzEdit(QWidget* parent, const engine::StatementArguments& arguments, uint32_t defaultFlags,
         bool startsTabGroup);

  bool isMultiLine() const { return plain_ != nullptr; }
  bool startsTabGroup() const { return startsTabGroup_; }
  QWidget* editor() const;
  // The text; lines of a multi-line field end with CR LF.
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;
  void selectText(int start, int end) override;

 protected:
  // Gaining the focus selects the whole text; losing it removes the selection and
  // tells 1007.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  bool startsTabGroup_;
};

class REGWIZARD_WIZARD_EXPORT WzBox : public QGroupBox, public engine::WzWind {
 public:
  static constexpr int kControlId = 9876;

  WzBox(QWidget* parent, const engine::StatementArguments& arguments);
  void setWindowText(QByteArrayView text) override;
  QByteArray windowText() const override;
};

// Two rows of 1000 pixels from the left edge: dark grey over light grey.
class REGWIZARD_WIZARD_EXPORT WzHorizRule : public QWidget, public engine::WzWind {
 public:
  WzHorizRule(QWidget* parent, const engine::StatementArguments& arguments);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A bitmap of the program's resources, sized to the bitmap ("BMap", id 333, disabled).
class REGWIZARD_WIZARD_EXPORT WzDibWind : public engine::CDibWnd, public engine::WzWind {
 public:
  static constexpr int kControlId = 333;

  WzDibWind(QWidget* parent, const engine::StatementArguments& arguments);
};

// A fixed value collected with the page; no window, always valid.
class REGWIZARD_WIZARD_EXPORT WzDataHolder : public engine::WzWind {
 public:
  explicit WzDataHolder(const engine::StatementArguments& arguments);

  QByteArray value() const override { return value_; }
  void setValue(QByteArrayView) override {}
  bool validate(const engine::WizardContext&) override { return true; }

 private:
  QByteArray value_;
};

}  // namespace regwizard::wizard
