#pragma once
// The printed registration form, to send by fax or by post: the record's fields as a
// plain list in columns, headed by the fax instructions or by the registration service's
// postal addresses. Positions are in hundredths of an inch from the page's top left,
// with y growing upwards (so the page runs into negative y); each text is drawn with its
// top left corner (its top centre for centred texts) at the position.
#include <QByteArray>
#include <QString>
#include <vector>

#include <platform/ui/view.h>
#include <regwizard/engine/context.h>

#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::wizard {
class RegWind;
}

namespace regwizard::submit {

enum class PrintMode { Fax = 0, Post = 1 };

struct REGWIZARD_SUBMIT_EXPORT PrintItem {
  enum class Font { Page, Address };
  int x = 0;
  int y = 0;
  QString text;
  bool centred = false;
  Font font = Font::Page;
  bool operator==(const PrintItem&) const = default;
};

// What the page shows, in drawing order. Internal fields are left out.
REGWIZARD_SUBMIT_EXPORT std::vector<PrintItem> printLayout(PrintMode mode, const data::FieldList& fields,
                                                           const engine::WizardContext& context);

// A view that is never shown: it prints the form through the print cycle of its base
// (the print dialog first; without a printer the dialog offers a PDF file).
class REGWIZARD_SUBMIT_EXPORT CPrintMeView : public platform::View {
 public:
  explicit CPrintMeView(const engine::WizardContext& context);

  // Prints the fields in that mode; false when the print dialog was cancelled or
  // nothing could be printed.
  bool print(PrintMode mode, const data::FieldList& fields);
  bool cancelled() const { return cancelled_; }
  // What the last page printed showed (empty before a page was printed).
  const std::vector<PrintItem>& lastPage() const { return lastPage_; }

 protected:
  bool OnPreparePrinting(platform::PrintInfo& info) override;
  void OnPrint(QPainter& painter, platform::PrintInfo& info) override;

 private:
  const engine::WizardContext& context_;
  const data::FieldList* fields_ = nullptr;
  PrintMode mode_ = PrintMode::Fax;
  bool cancelled_ = false;
  std::vector<PrintItem> lastPage_;
};

// The header fields (all of them) with the user fields merged in, printed in the mode;
// true when printing went ahead.
REGWIZARD_SUBMIT_EXPORT bool submitByPrint(wizard::RegWind& wizard, CPrintMeView& view, PrintMode mode);

}  // namespace regwizard::submit
