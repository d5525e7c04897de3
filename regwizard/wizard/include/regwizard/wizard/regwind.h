#pragma once
// The wizard window: the one window the owner sees. It holds the script-built pages,
// shows one at a time, moves between them on its buttons' commands, checks and collects
// the answers, switches language, hands the record to the submissions and offers the
// cancel dialog. The product's window (KXRWRegWind) adds its routing: the consent page
// for the European countries listed, and the replacement pages of a reminder start.
//
// The window is a modeless dialog without a parent (its own taskbar entry), placed from
// the WIND statement and centred; Escape and the close button perform the script's
// default cancel command. It is the builder's wizard (WizardSink): the builder hands it
// its pages and the keyword settings.
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include <platform/ui/dialog.h>
#include <regwizard/data/regfile.h>
#include <regwizard/engine/context.h>
#include <regwizard/engine/pagebuilder.h>
#include <regwizard/engine/wzwind.h>

#include "regwizard/wizard/identifier.h"
#include "regwizard/wizard/language.h"
#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::engine {
class Displayer;
}

namespace regwizard::wizard {

class MethodPage;
class SubmissionDispatch;
class WzRegPage;

// The service commands in their index order; an unknown name is 9999.
REGWIZARD_WIZARD_EXPORT int serviceCommandIndex(QByteArrayView name);
inline constexpr int kUnknownServiceCommand = 9999;

class REGWIZARD_WIZARD_EXPORT RegWind : public platform::Dialog,
                                        public engine::WzWind,
                                        public engine::WizardSink {
 public:
  static constexpr int kMaxPages = 20;
  static constexpr uint32_t kLanguageSwitch = platform::WM_USER + 50;  // lParam: the chosen index
  static constexpr int kCancelDialogBase = 2100;

  // The WIND statement's arguments: name, rectangle (the client area), flags, title.
  // Loads the data file and puts its answers into the page values.
  RegWind(engine::WizardContext& context, const engine::StatementArguments& wind);
  // Writes the preference file, saves the data file with the page values and the header
  // fields, and deletes the pages.
  ~RegWind() override;

  // WizardSink.
  engine::WzWind& window() override { return *this; }
  void setBuilder(engine::PageBuilder& builder) override { builder_ = &builder; }
  void setFlagsText(const QByteArray& flags) override { flagsText_ = flags; }
  void addPage(engine::WzWind& page, engine::PageKind kind) override;
  void showPage(int index) override;
  engine::RecordLists& record() override { return record_; }
  void setDefaultButton(engine::WzWind& page, engine::WzWind& button) override;
  void addPageRule(engine::WzWind& page, const QByteArray& rule) override;
  void setIdentifierTag(const QByteArray& tag) override { identifierTag_ = tag; }
  void setPhones(const QByteArray& first, const QByteArray& second, engine::WzWind* modemPage) override;
  void addWebSite(const QByteArray& address) override;
  void setReminderDialogId(int id) override { reminderDialogId_ = id; }
  void setMailLetters(const QByteArray& letters) override;
  void setSuccessPage(const QByteArray& name) override { successPage_ = name; }
  void setFtpRedirectLocation(const QByteArray& location) override { ftpRedirectLocation_ = location; }
  void setDefaultCancelCommand(int command) override { defaultCancelCommand_ = command; }
  void mergeCommandLineHeaders(const engine::FieldList& fields) override {
    record_.headerFields.merge(fields);
  }

  // The command table.
  void command(engine::WzWind& sender, int command, const engine::CommandArg& argument) override;
  // kLanguageSwitch.
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // Pages.
  int pageCount() const { return pageCount_; }
  int currentIndex() const { return current_; }
  WzRegPage* page(int index) const;
  WzRegPage* currentPage() const { return page(current_); }
  // The first page of that name, or null.
  WzRegPage* findPage(QByteArrayView name) const;
  MethodPage* methodPage() const { return methodPage_; }
  // Kind 1 swaps the first pages of the two names; another kind is a script error.
  void swapPages(int kind, QByteArrayView first, QByteArrayView second);

  // A command received from the registration service: the name in the first four bytes,
  // a control name in bytes 9 to 12 and a value from byte 13, within the record's
  // length. Returns the command's index (9999 for an unknown name).
  int performServiceCommand(QByteArrayView record);
  // Sets the first control of that name on the current page (mode 2: a first showing).
  void setControlFromField(QByteArrayView tag, QByteArrayView value, int mode);

  // What the submissions use.
  engine::WizardContext& context() const { return context_; }
  data::RegFile& dataFile() { return dataFile_; }
  // The product's list in the data file (by the header fields "MFGR" and "PROD"), or
  // null when the header names no product.
  engine::FieldList* productFields();
  bool dataFileCheckPassed() const { return checkPassed_; }
  const LanguageSetter& language() const { return language_; }
  LanguageSetter& language() { return language_; }
  // Selects the "-Lng" entry of the current language (its second word is the code).
  void showLanguage();
  // A dialog id of the current language.
  int dialogId(int base) const { return base + language_.offset(); }
  uint32_t windFlags() const { return windFlags_; }
  // Into or out of the topmost band (the submissions leave it while they run).
  void setTopmost(bool topmost);
  const QByteArray& flagsText() const { return flagsText_; }
  bool mailAllowed() const { return mailAllowed_; }
  const QByteArray& webAddress() const { return webAddress_; }
  const QByteArray& ftpRedirectLocation() const { return ftpRedirectLocation_; }
  const QByteArray& firstServiceNumber() const { return firstServiceNumber_; }
  int defaultCancelCommand() const { return defaultCancelCommand_; }
  int reminderDialogId() const { return reminderDialogId_; }
  const QByteArray& successPage() const { return successPage_; }
  // The success page (or the last page when it has none or no page has its name).
  void showSuccessPage();
  char submissionLetter() const { return submissionLetter_; }
  void setSubmissionLetter(char letter) { submissionLetter_ = letter; }
  bool pageChangedDuringSubmission() const { return pageChanged_; }
  void setPageChangedDuringSubmission(bool changed) { pageChanged_ = changed; }
  // Set once a modem submission went through: a second one in the same run is an order.
  bool registeredBefore() const { return registeredBefore_; }
  void setRegisteredBefore(bool registered) { registeredBefore_ = registered; }
  bool showSuccessFlag() const { return showSuccess_; }
  void setShowSuccessFlag(bool show) { showSuccess_ = show; }
  // The registration state of the product named by the header field "PROD".
  void recordState(char letter);

  // The submissions (command 810); none until they are installed.
  void setSubmissionDispatch(SubmissionDispatch* dispatch) { dispatch_ = dispatch; }
  // The program's diagnostic log; log lines go there during a submission.
  void setLogSink(engine::Displayer* sink) { logSink_ = sink; }
  engine::Displayer* logSink() const { return logSink_; }
  void logLine(const QString& line);
  // Called when the wizard ends the program (after collecting the page); the
  // application quits its event loop.
  void setEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }
  bool ended() const { return ended_; }

 protected:
  // The routing the product changes: the personal-details page (2012, 2013), the first
  // showing of a page, and quitting (2999).
  virtual void routePersonalPage(int command);
  virtual void firstDisplayRouting(int index);
  virtual void quit();

  void next();
  void back();
  void endProgram();
  // Collects the current page without checks; false when there is none.
  bool collectCurrentPage();
  engine::PageBuilder* builder() const { return builder_; }
  void OnCancel() override;

 private:
  void prepareRecord();
  void prepareSerial();
  void storeIdentifierOnce();
  void applyPageRule();
  void submit();
  void showCancelDialog(bool never);
  void switchLanguage(int index);
  void deletePages();

  engine::WizardContext& context_;
  engine::PageBuilder* builder_ = nullptr;
  std::array<WzRegPage*, kMaxPages> pages_{};
  int pageCount_ = 0;
  int current_ = -1;
  MethodPage* methodPage_ = nullptr;
  engine::RecordLists record_;
  SerialMaker serial_;
  QByteArray identifierTag_;
  bool identifierWanted_ = false;
  bool identifierStored_ = false;
  bool firstNextDone_ = false;
  data::RegFile dataFile_;
  bool checkPassed_ = false;
  int reminderDialogId_ = 0;
  bool mailAllowed_ = true;
  int defaultCancelCommand_ = 0;
  char submissionLetter_ = 0;
  QByteArray successPage_ = "????";
  QByteArray webAddress_;
  QByteArray ftpRedirectLocation_;
  QByteArray firstServiceNumber_;
  QByteArray flagsText_;
  LanguageSetter language_;
  uint32_t windFlags_ = 0;
  bool pageChanged_ = false;
  bool showSuccess_ = false;
  bool registeredBefore_ = false;
  bool submitting_ = false;
  bool ended_ = false;
  SubmissionDispatch* dispatch_ = nullptr;
  engine::Displayer* logSink_ = nullptr;
  std::function<void()> endHandler_;
};

class REGWIZARD_WIZARD_EXPORT KXRWRegWind : public RegWind {
 public:
  using RegWind::RegWind;
  int consentPageIndex() const { return consentPage_; }

 protected:
  // 2013 from the personal-details page: a country of "EuropeanConsentCountries" goes to
  // the consent page, any other skips it.
  void routePersonalPage(int command) override;
  // Page 0 of a start by the reminder scheduler (FLAGS with "R") is "-WLR", and the
  // success page "-BYR".
  void firstDisplayRouting(int index) override;
  // Quitting on the consent page is a decline: state "P".
  void quit() override;

 private:
  int consentPage_ = 0;
  bool firstDisplayRouted_ = false;
};

}  // namespace regwizard::wizard
