#pragma once
// The page builder: reads a page script and carries out each statement. It makes no
// window itself: a ScriptObjectFactory makes the wizard window, the pages, groups and
// controls (each reading its own arguments), and the wizard window, as a WizardSink,
// takes the pages, the record's field lists and the keyword settings.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

#include <regwizard/enginecore/script.h>
#include <regwizard/enginecore/strings.h>

#include "regwizard/engine/fields.h"
#include "regwizard/engine/regwizard_engine_export.h"

namespace regwizard::engine {

class PageBuilder;
class WzFont;
class WzWind;
struct WizardContext;

enum class PageKind { Ordinary, Method, Modem };

// The wizard window as the builder sees it.
class REGWIZARD_ENGINE_EXPORT WizardSink {
 public:
  virtual ~WizardSink() = default;
  virtual WzWind& window() = 0;
  virtual void setBuilder(PageBuilder& builder) = 0;
  virtual void setFlagsText(const QByteArray& flags) = 0;
  // A page, already a child of window(), in script order.
  virtual void addPage(WzWind& page, PageKind kind) = 0;
  virtual void showPage(int index) = 0;
  virtual RecordLists& record() = 0;
  // A push button with flag 0x8 on the page.
  virtual void setDefaultButton(WzWind& page, WzWind& button) = 0;
  // RULE: a rule text of the page.
  virtual void addPageRule(WzWind& page, const QByteArray& rule) = 0;
  // The keyword settings.
  virtual void setIdentifierTag(const QByteArray& tag) = 0;  // SERNUMCREATE
  virtual void setPhones(const QByteArray& first, const QByteArray& second,
                         WzWind* modemPage) = 0;                        // SETPHONES
  virtual void addWebSite(const QByteArray& address) = 0;               // WEBREGSITE
  virtual void setReminderDialogId(int id) = 0;                         // REMINDID
  virtual void setMailLetters(const QByteArray& letters) = 0;           // SETMAIL
  virtual void setSuccessPage(const QByteArray& name) = 0;              // REGSUCCESSPAGE
  virtual void setFtpRedirectLocation(const QByteArray& location) = 0;  // FTPREDIRECTLOC
  virtual void setDefaultCancelCommand(int command) = 0;                // DEFAULTCANCELCMD
  virtual void mergeCommandLineHeaders(const FieldList& fields) = 0;    // GETCOMMANDLINEHEADERS
};

// What a factory gets with a page, group or control statement.
struct ControlSetup {
  WzWind& container;         // the parent: the wizard window for pages
  WizardContext& context;    // default flags, fonts, string tables
  const WzStringList* list;  // COMBO: the list or null; POPUP: the list
  QByteArray languageCode;   // COUNTRYDIALER: the builder's language
  bool startsTabGroup;       // EDIT: the first after a page statement
};

class REGWIZARD_ENGINE_EXPORT ScriptObjectFactory {
 public:
  virtual ~ScriptObjectFactory() = default;
  // WIND: the wizard window, which reads its own arguments.
  virtual std::unique_ptr<WizardSink> makeWizard(ScriptReader& reader, WizardContext& context) = 0;
  // A page, group or control keyword; the window reads its own arguments (the builder
  // has read the list name of COMBO and POPUP). Null builds nothing.
  virtual std::unique_ptr<WzWind> makeWindow(Keyword keyword, ScriptReader& reader,
                                             const ControlSetup& setup) = 0;
};

class REGWIZARD_ENGINE_EXPORT PageBuilder {
 public:
  static constexpr int kMaxPages = 20;
  static constexpr int kMaxIncludeDepth = 8;

  PageBuilder(WizardContext& context, QByteArray flagsText = {}, QByteArray languageCode = {});
  ~PageBuilder();
  PageBuilder(const PageBuilder&) = delete;
  PageBuilder& operator=(const PageBuilder&) = delete;

  void setFactory(std::unique_ptr<ScriptObjectFactory> factory);
  void setCommandLineFields(FieldList fields) { commandLineFields_ = std::move(fields); }
  // The folder INCLUDE reads from; the program's folder unless set.
  void setProgramFolder(QString folder) { programFolder_ = std::move(folder); }

  // Reads a main script until END or its end, then shows the wizard's page 0. Returns 0.
  int read(const QByteArray& script);
  // Resets (the wizard window stays), reads the script resource "PAGES" + code and
  // returns 1. The caller has emptied the wizard's pages first.
  int reload(QByteArrayView languageCode);
  // Forgets the current page, container, modem page and font, deletes the string lists
  // and tables, and switches relative coordinates on. The wizard window, the FLAGS text,
  // the language code, the fonts and the constraints stay.
  void reset();

  // The string list of that name (exact), or null.
  const WzStringList* findList(QByteArrayView name) const;
  WizardSink* wizard() const { return wizard_.get(); }
  const QByteArray& flagsText() const { return flagsText_; }
  const QByteArray& languageCode() const { return languageCode_; }

 private:
  struct Reading;
  void readScript(ScriptReader& reader, bool including);
  void perform(Keyword keyword, ScriptReader& reader, Reading& reading);
  void buildWizard(ScriptReader& reader);
  void buildPage(Keyword keyword, ScriptReader& reader, Reading& reading);
  void buildControl(Keyword keyword, ScriptReader& reader, Reading& reading);
  void include(const QByteArray& fileName);
  bool needsWizard(Keyword keyword) const;

  WizardContext& context_;
  QByteArray flagsText_;
  QByteArray languageCode_;
  QString programFolder_;
  std::unique_ptr<ScriptObjectFactory> factory_;
  std::unique_ptr<WizardSink> wizard_;
  FieldList commandLineFields_;
  std::vector<std::unique_ptr<WzStringList>> lists_;
  WzWind* currentContainer_ = nullptr;
  WzWind* currentPage_ = nullptr;
  WzWind* modemPage_ = nullptr;
  const WzFont* currentFont_ = nullptr;
  int pageCount_ = 0;
  int includeDepth_ = 0;
};

}  // namespace regwizard::engine
