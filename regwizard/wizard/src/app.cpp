#include "regwizard/wizard/app.h"

#include <platform/messagebox.h>
#include <platform/snapshot.h>
#include <QCoreApplication>

#include <regwizard/engine/strings.h>

#include "bytes.h"
#include "regwizard/wizard/commandline.h"
#include "regwizard/wizard/displayer.h"
#include "regwizard/wizard/factory.h"
#include "regwizard/wizard/fontinstaller.h"
#include "regwizard/wizard/regwind.h"
#include "regwizard/wizard/submission.h"

namespace regwizard::wizard {

RegWizardApp::RegWizardApp(QStringList parameters) : parameters_(std::move(parameters)) {}

RegWizardApp::~RegWizardApp() = default;

void RegWizardApp::setSubmissionDispatch(std::unique_ptr<SubmissionDispatch> dispatch) {
  dispatch_ = std::move(dispatch);
  if (RegWind* window = wizard()) window->setSubmissionDispatch(dispatch_.get());
}

RegWind* RegWizardApp::wizard() const {
  return builder_ ? dynamic_cast<RegWind*>(builder_->wizard()) : nullptr;
}

bool RegWizardApp::InitInstance() {
  log_ = std::make_unique<TextDisplayer>(nullptr, *context_.clock);
  WzCommandLineInfo commandLine;
  commandLine.parse(parameters_);
  return startWizard(commandLine.flags(), commandLine.languageCode(), commandLine.fields());
}

bool RegWizardApp::startWizard(const QByteArray& flags, QByteArray languageCode,
                               const engine::FieldList& fields) {
  fonts_ = std::make_unique<FontInstaller>();
  if (languageCode.size() != 2) languageCode = "EN";
  const QByteArray script = engine::textResource("PAGES" + languageCode);
  if (script.isEmpty()) {
    platform::MessageBox(nullptr, QString::fromLatin1(engine::fixedText::kNoScript).arg(toText(languageCode)),
                         platform::applicationCaption(), platform::MB_OK | platform::MB_TOPMOST);
    return false;
  }
  builder_ = std::make_unique<engine::PageBuilder>(context_, flags, languageCode);
  builder_->setFactory(std::make_unique<WizardFactory>());
  builder_->setCommandLineFields(fields);
  builder_->read(script);
  RegWind* window = wizard();
  if (!window) return false;
  setMainWindow(window);
  window->language().set(languageCode);
  window->showLanguage();
  window->setLogSink(log_.get());
  window->setSubmissionDispatch(dispatch_.get());
  window->setEndHandler([this] { QCoreApplication::exit(exitCode_); });
  platform::snapshotAtFirstPaint(window, QStringLiteral("regwizard: picture saved to %1"),
                                 [this, window](bool saved) {
                                   exitCode_ = saved ? 0 : 1;
                                   window->command(*window, engine::command::kQuit, 0);
                                 });
  return true;
}

int RegWizardApp::ExitInstance(int code) {
  builder_.reset();
  log_.reset();
  fonts_.reset();
  return code;
}

}  // namespace regwizard::wizard
