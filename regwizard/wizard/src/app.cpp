/*
 * Starts and ends the registration wizard. The command line is parsed into flags, a language code
 * and field values; the page script of that language is then read by a PageBuilder, which yields
 * the RegWind. The window gets the log and the dispatch as plain pointers, so this object has to
 * keep both while the window uses them. When the window ends, its end handler leaves the event
 * loop with the stored exit code.
 */
#include "regwizard/wizard/app.h"

#include <platform/messagebox.h>
#include <platform/ui/snapshot.h>
#include <QCoreApplication>
#include <QLocale>

#include <regwizard/engine/fields.h>
#include <regwizard/enginecore/strings.h>

#include "bytes.h"
#include "regwizard/wizard/commandline.h"
#include "regwizard/wizard/displayer.h"
#include "regwizard/wizard/factory.h"
#include "regwizard/wizard/fontinstaller.h"
#include "regwizard/wizard/regwind.h"
#include "regwizard/wizard/submission.h"

namespace regwizard::wizard {
namespace {

// Table "PROG": the program's own texts.
constexpr engine::WizardText kNoScript{"PROG", 1, "There is no page script for the language \"%s\"."};

// The box naming a language without a script, in the system's language when there is a
// script for that (its tables are then read for the text), else in English.
void showNoScript(const QByteArray& languageCode) {
  engine::StringTableMgr tables;
  const QByteArray system = QLocale::system().name().left(2).toUpper().toLatin1();
  // A locale named "de_DE" gives "DE"; the locale "C" gives one letter and is skipped. The
  // language just found to have no script is not tried again.
  if (system.size() == 2 && system != languageCode)
    engine::readStringTables(engine::textResource("PAGES" + system), tables);
  platform::MessageBox(nullptr,
                       engine::formatText(engine::lookupText(tables, kNoScript), toText(languageCode)),
                       platform::applicationCaption(), platform::MB_OK | platform::MB_TOPMOST);
}

}  // namespace

RegWizardApp::RegWizardApp(QStringList parameters) : parameters_(std::move(parameters)) {}

RegWizardApp::~RegWizardApp() = default;

void RegWizardApp::setSubmissionDispatch(std::unique_ptr<SubmissionDispatch> dispatch) {
  dispatch_ = std::move(dispatch);
  // Works in either order: with no window yet, startWizard hands the dispatch over later.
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
  // Only the length is checked: "" or "ENG" becomes "EN", while a two-letter code without a script
  // ends in the message box and false.
  if (languageCode.size() != 2) languageCode = "EN";
  const QByteArray script = engine::textResource("PAGES" + languageCode);
  if (script.isEmpty()) {
    showNoScript(languageCode);
    return false;
  }
  builder_ = std::make_unique<engine::PageBuilder>(context_, flags, languageCode);
  // The factory and the command-line fields must be in place before read, which builds the pages;
  // the window can be fetched only after it.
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
                                   // The code is stored before the quit command, because the end
                                   // handler reads exitCode_ when the window ends.
                                   exitCode_ = saved ? 0 : 1;
                                   window->command(*window, engine::command::kQuit, 0);
                                 });
  return true;
}

int RegWizardApp::ExitInstance(int code) {
  // The builder goes first, as its window was given a bare pointer to the log.
  builder_.reset();
  log_.reset();
  fonts_.reset();
  return code;
}

}  // namespace regwizard::wizard
