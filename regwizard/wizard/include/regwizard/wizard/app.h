#pragma once
// The registration wizard program: it reads its command line, starts the wizard of the
// language named there (English when none is) and runs until the wizard ends it.
// ORVO_SNAPSHOT=<file.png> saves a picture of the first page shown and ends as the
// wizard's quit command does.
#include <QStringList>
#include <memory>

#include <platform/ui/application.h>
#include <regwizard/engine/context.h>
#include <regwizard/engine/pagebuilder.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

class FontInstaller;
class RegWind;
class SubmissionDispatch;
class TextDisplayer;

class REGWIZARD_WIZARD_EXPORT RegWizardApp : public platform::Application {
 public:
  // The parameters without the program's name.
  explicit RegWizardApp(QStringList parameters);
  ~RegWizardApp() override;

  // The submissions of command 810 (none until installed).
  void setSubmissionDispatch(std::unique_ptr<SubmissionDispatch> dispatch);

  bool InitInstance() override;
  // Deletes the wizard (which saves its data), the builder, the log and the fonts.
  int ExitInstance(int code) override;

  RegWind* wizard() const;
  engine::WizardContext& context() { return context_; }

 private:
  bool startWizard(const QByteArray& flags, QByteArray languageCode, const engine::FieldList& fields);

  QStringList parameters_;
  engine::WizardContext context_;
  std::unique_ptr<FontInstaller> fonts_;
  std::unique_ptr<TextDisplayer> log_;
  std::unique_ptr<engine::PageBuilder> builder_;
  std::unique_ptr<SubmissionDispatch> dispatch_;
  int exitCode_ = 0;
};

}  // namespace regwizard::wizard
