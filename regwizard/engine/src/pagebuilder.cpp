/*
 * Runs a wizard script: readScript takes one keyword at a time and perform acts on it, filling
 * lists, tables, fonts and constraints or having the factory make the wizard, its pages and their
 * controls. Order in the script matters, because members hold the current page, container and font
 * that the next keyword applies to. WIND must come before whatever needs the wizard window, and a
 * page before its controls. An INCLUDE runs the same loop on another file with those members
 * shared but its own Reading. Pages and controls belong to the wizard's window tree; the builder
 * keeps plain pointers to them.
 */
#include "regwizard/engine/pagebuilder.h"

#include <platform/codepage.h>
#include <platform/messagebox.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>

#include <regwizard/enginecore/logging.h>

#include "regwizard/engine/context.h"
#include "regwizard/engine/fonts.h"
#include "regwizard/engine/wzwind.h"

namespace regwizard::engine {
namespace {

bool isGroup(Keyword keyword) {
  return keyword == Keyword::BasicGroup || keyword == Keyword::Group || keyword == Keyword::MultiGroup;
}

bool isPage(Keyword keyword) {
  return keyword == Keyword::Page || keyword == Keyword::MethodPage || keyword == Keyword::ModemPage;
}

bool isControl(Keyword keyword) {
  switch (keyword) {
    case Keyword::Caption:
    case Keyword::CheckBox:
    case Keyword::RadioButton:
    case Keyword::PushButton:
    case Keyword::Graphic:
    case Keyword::HoverButton:
    case Keyword::ToggleButton:
    case Keyword::Edit:
    case Keyword::Popup:
    case Keyword::Combo:
    case Keyword::CountryDialer:
    case Keyword::DataHolder:
    case Keyword::ClearButton:
    case Keyword::HorizRule:
    case Keyword::Box:
      return true;
    default:
      return false;
  }
}

// The controls that take the current font.
bool showsText(Keyword keyword) {
  switch (keyword) {
    case Keyword::Caption:
    case Keyword::CheckBox:
    case Keyword::RadioButton:
    case Keyword::PushButton:
    case Keyword::Edit:
    case Keyword::Popup:
    case Keyword::Combo:
    case Keyword::CountryDialer:
    case Keyword::ClearButton:
      return true;
    default:
      return false;
  }
}

PageKind pageKind(Keyword keyword) {
  if (keyword == Keyword::MethodPage) return PageKind::Method;
  if (keyword == Keyword::ModemPage) return PageKind::Modem;
  return PageKind::Ordinary;
}

// SETFIELD and SETHEADER values: "_" alone is empty, blanks around are cut.
QByteArray fieldValue(ScriptReader& reader) {
  QByteArray value = reader.text(99).trimmed();
  return value == "_" ? QByteArray() : value;
}

// Out-of-range values are pulled in, so -5 becomes 0 and 300 becomes 255.
int colourComponent(ScriptReader& reader) {
  return static_cast<int>(std::clamp<qint64>(reader.number(), 0, 255));
}

}  // namespace

// What lives for one reading of one script (an INCLUDE has its own).
struct PageBuilder::Reading {
  bool skip = false;
  bool end = false;
  // Set by a page and used up by its first EDIT, which starts the tab group.
  bool firstEdit = false;
  // The group created last in this script, which ENDGROUP addresses; not owned here.
  WzWind* lastGroup = nullptr;
};

PageBuilder::PageBuilder(WizardContext& context, QByteArray flagsText, QByteArray languageCode)
    : context_(context), flagsText_(std::move(flagsText)), languageCode_(std::move(languageCode)) {
  reset();
}

PageBuilder::~PageBuilder() = default;

void PageBuilder::setFactory(std::unique_ptr<ScriptObjectFactory> factory) { factory_ = std::move(factory); }

int PageBuilder::read(const QByteArray& script) {
  // include does not repeat this, so an included file starts in the mode context_.rects holds at
  // that point.
  context_.rects.relative = true;
  ScriptReader reader(script, context_.rects);
  readScript(reader, false);
  return 0;
}

int PageBuilder::reload(QByteArrayView languageCode) {
  reset();
  read(textResource(QByteArray("PAGES").append(languageCode)));
  return 1;
}

// Drops what the next script defines anew. The wizard, the fonts and the constraints stay, so
// after a reload WIND finds its wizard already made. With no current font, text controls take none
// until FONT or USEFONT.
void PageBuilder::reset() {
  currentContainer_ = nullptr;
  currentPage_ = nullptr;
  modemPage_ = nullptr;
  currentFont_ = nullptr;
  pageCount_ = 0;
  lists_.clear();
  context_.stringTables.clear();
  context_.rects.relative = true;
}

const WzStringList* PageBuilder::findList(QByteArrayView name) const {
  for (const auto& list : lists_)
    if (list->name() == name) return list.get();
  return nullptr;
}

void PageBuilder::readScript(ScriptReader& reader, bool including) {
  Reading reading;
  try {
    while (!reader.atEnd() && !reading.end) {
      const Keyword keyword = keywordFromWord(reader.nextKeywordWord());
      // Between SKIP and ENDSKIP every other word is passed over, END included. Regions do not
      // nest: the first ENDSKIP closes the region.
      if (reading.skip) {
        if (keyword == Keyword::EndSkip) reading.skip = false;
        continue;
      }
      perform(keyword, reader, reading);
      // Checked after the keyword has been carried out, so what it built stays. Only this script
      // ends; an including one goes on with its own reader.
      if (reader.failed()) {
        qCWarning(lcEngine) << "Script reading ends: a number of" << keywordName(keyword) << "cannot be read";
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    platform::MessageBox(nullptr, QString::fromLatin1(fixedText::kOutOfMemory),
                         platform::applicationCaption(), platform::MB_OK | platform::MB_TOPMOST);
  }
  // Only the outermost script shows the first page, once its includes are done. It also does so
  // after an unreadable number or a lack of memory, with the pages built so far.
  if (!including && wizard_) wizard_->showPage(0);
}

// Keywords absent here, such as LIST, FONT, CONSTRAINT and INCLUDE, may stand before WIND.
bool PageBuilder::needsWizard(Keyword keyword) const {
  switch (keyword) {
    case Keyword::SetField:
    case Keyword::SetHeader:
    case Keyword::Rule:
    case Keyword::SerNumCreate:
    case Keyword::SetPhones:
    case Keyword::WebRegSite:
    case Keyword::RemindId:
    case Keyword::SetMail:
    case Keyword::GetCommandLineHeaders:
    case Keyword::RegSuccessPage:
    case Keyword::FtpRedirectLoc:
    case Keyword::DefaultCancelCmd:
      return true;
    default:
      return isPage(keyword) || isGroup(keyword) || isControl(keyword);
  }
}

void PageBuilder::perform(Keyword keyword, ScriptReader& reader, Reading& reading) {
  // Keywords listed in needsWizard can use wizard_ below without a null check; SETCONSTRAINT is
  // not among them and so tests it itself. A skipped keyword leaves its arguments unread.
  if (!wizard_ && needsWizard(keyword)) {
    qCWarning(lcEngine) << keywordName(keyword) << "before the wizard window is skipped";
    return;
  }
  switch (keyword) {
    case Keyword::List:
      lists_.push_back(WzStringList::read(reader));
      break;
    case Keyword::StringTable:
      WzStringTable::read(reader, context_.stringTables);
      break;
    case Keyword::Font:
      currentFont_ = &context_.fonts.add(WzFont::read(reader, context_.fontColour));
      break;
    case Keyword::UseFont:
      // An unknown name gives null, and the controls that follow then take no font.
      currentFont_ = context_.fonts.find(reader.word());
      break;
    case Keyword::SetFontColor: {
      // Three statements fix the reading order red, green, blue, which the arguments of one call
      // would not.
      const int red = colourComponent(reader);
      const int green = colourComponent(reader);
      const int blue = colourComponent(reader);
      reader.skipLine();
      // Affects the fonts read from here on; those already made keep their colour.
      context_.fontColour = QColor(red, green, blue);
      break;
    }
    case Keyword::Wind:
      buildWizard(reader);
      break;
    case Keyword::Page:
    case Keyword::MethodPage:
    case Keyword::ModemPage:
      buildPage(keyword, reader, reading);
      break;
    case Keyword::EndGroup:
      // The step goes to the last group created, then the container moves out one level. A
      // container without a parent stays current.
      if (reading.lastGroup) reading.lastGroup->endGroup();
      if (currentContainer_ && currentContainer_->parentWindow())
        currentContainer_ = currentContainer_->parentWindow();
      break;
    case Keyword::SetField:
    case Keyword::SetHeader: {
      const QByteArray tag = reader.name();
      const QByteArray value = fieldValue(reader);
      // An empty value sets nothing, so "_" leaves an existing entry for the tag as it was.
      if (value.isEmpty()) break;
      RecordLists& record = wizard_->record();
      (keyword == Keyword::SetField ? record.userFields : record.headerFields).set(tag, value);
      break;
    }
    case Keyword::Rule: {
      const QByteArray rule = reader.text(99);
      if (currentPage_) wizard_->addPageRule(*currentPage_, rule);
      break;
    }
    case Keyword::SerNumCreate:
      wizard_->setIdentifierTag(reader.name());
      break;
    case Keyword::SetPhones: {
      const QByteArray first = reader.word();
      const QByteArray second = reader.word();
      // modemPage_ is null unless a modem page was built before this keyword.
      wizard_->setPhones(first, second, modemPage_);
      break;
    }
    case Keyword::Constraint:
      context_.constraints.add(Constraint::read(reader));
      break;
    case Keyword::SetConstraint: {
      const QByteArray control = reader.name();
      const Constraint* rule = context_.constraints.find(reader.text(49));
      if (!rule) break;
      // The search of the whole wizard stops at the first match, which may lie on an earlier page;
      // the second search reaches a control of the same name on the current page. With "NAME" on
      // pages 1 and 3, and page 3 current, both get the rule.
      if (wizard_)
        if (WzWind* window = wizard_->window().findByName(control)) window->setConstraint(rule);
      if (currentPage_)
        if (WzWind* window = currentPage_->findByName(control)) window->setConstraint(rule);
      break;
    }
    case Keyword::WebRegSite:
      wizard_->addWebSite(reader.word());
      break;
    case Keyword::DefaultFlag:
      context_.defaultFlags = static_cast<uint32_t>(reader.number());
      reader.skipLine();
      break;
    case Keyword::Skip:
      reading.skip = true;
      break;
    case Keyword::RemindId: {
      const auto id = static_cast<int>(reader.number());
      reader.skipLine();
      wizard_->setReminderDialogId(id);
      break;
    }
    case Keyword::SetMail: {
      const QByteArray letters = reader.word();
      reader.skipLine();
      wizard_->setMailLetters(letters);
      break;
    }
    case Keyword::GetCommandLineHeaders:
      wizard_->mergeCommandLineHeaders(commandLineFields_);
      break;
    case Keyword::RegSuccessPage:
      wizard_->setSuccessPage(reader.name());
      break;
    case Keyword::FtpRedirectLoc:
      wizard_->setFtpRedirectLocation(reader.text());
      break;
    case Keyword::DefaultCancelCmd: {
      const auto command = static_cast<int>(reader.number());
      reader.skipLine();
      wizard_->setDefaultCancelCommand(command);
      break;
    }
    case Keyword::Include: {
      const QByteArray fileName = reader.word();
      reader.skipLine();
      include(fileName);
      break;
    }
    case Keyword::End:
      reading.end = true;
      break;
    default:
      if (isGroup(keyword) || isControl(keyword)) buildControl(keyword, reader, reading);
      break;  // ENDSKIP outside a region, CMNT, USELIST and unknown words
  }
}

void PageBuilder::buildWizard(ScriptReader& reader) {
  if (wizard_) return;  // the first WIND made it; a later one is filler
  if (!factory_) {
    qCWarning(lcEngine) << "No window factory: WIND builds nothing";
    return;
  }
  wizard_ = factory_->makeWizard(reader, context_);
  if (!wizard_) return;
  wizard_->setBuilder(*this);
  wizard_->setFlagsText(flagsText_);
}

void PageBuilder::buildPage(Keyword keyword, ScriptReader& reader, Reading& reading) {
  if (pageCount_ >= kMaxPages) {
    qCWarning(lcEngine) << "The wizard holds" << kMaxPages
                        << "pages: a further page and its controls are skipped";
    // With no current page, buildControl skips the controls that follow and RULE is read without
    // effect.
    currentPage_ = currentContainer_ = nullptr;
    return;
  }
  WzWind& wizardWindow = wizard_->window();
  std::unique_ptr<WzWind> made =
      factory_->makeWindow(keyword, reader, {wizardWindow, context_, nullptr, languageCode_, false});
  if (!made) return;
  WzWind& page = wizardWindow.addChild(std::move(made));
  ++pageCount_;
  const PageKind kind = pageKind(keyword);
  wizard_->addPage(page, kind);
  if (kind == PageKind::Modem) modemPage_ = &page;
  currentPage_ = currentContainer_ = &page;
  reading.firstEdit = true;
}

void PageBuilder::buildControl(Keyword keyword, ScriptReader& reader, Reading& reading) {
  if (!currentContainer_) {
    qCWarning(lcEngine) << keywordName(keyword) << "outside a page is skipped";
    return;
  }
  const WzStringList* list = nullptr;
  if (keyword == Keyword::Combo || keyword == Keyword::Popup) {
    // The list name comes first in the entry, so it is read here before the factory reads the
    // rest. A COMBO over an unknown list is still passed to the factory, with a null list; a POPUP
    // is not.
    const QByteArray listName = reader.word();
    list = findList(listName);
    if (!list && keyword == Keyword::Popup) {
      qCWarning(lcEngine) << "POPUP over the unknown list" << listName << "builds nothing";
      return;
    }
  }
  bool startsTabGroup = false;
  if (keyword == Keyword::Edit) startsTabGroup = std::exchange(reading.firstEdit, false);
  std::unique_ptr<WzWind> made = factory_->makeWindow(
      keyword, reader, {*currentContainer_, context_, list, languageCode_, startsTabGroup});
  if (!made) return;
  WzWind& window = currentContainer_->addChild(std::move(made));
  // Later controls go into the group until its ENDGROUP. The group itself takes no font.
  if (isGroup(keyword)) {
    currentContainer_ = &window;
    reading.lastGroup = &window;
    return;
  }
  if (currentFont_ && showsText(keyword)) window.applyFont(*currentFont_);
  if (keyword == Keyword::PushButton && (window.flags() & flag::kDefaultButton) && currentPage_)
    wizard_->setDefaultButton(*currentPage_, window);
}

void PageBuilder::include(const QByteArray& fileName) {
  // The limit stops files that include themselves or each other. readScript handles a lack of
  // memory itself, so the count comes back down in that case too.
  if (includeDepth_ >= kMaxIncludeDepth) {
    qCWarning(lcEngine) << "INCLUDE of" << fileName << "skipped: more than" << kMaxIncludeDepth
                        << "levels deep";
    return;
  }
  // File names are relative to the program folder when one is set, else to the folder of the
  // executable.
  const QString folder = programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
  const QString path = folder + QLatin1Char('/') + platform::fromCp1252(fileName);
  QFile file(path);
  // An include that cannot be read is noted in the log and the script goes on; isFile also turns
  // away folders.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    qCInfo(lcEngine) << "INCLUDE of" << path << "skipped: it cannot be read";
    return;
  }
  ScriptReader included(file.readAll(), context_.rects);
  ++includeDepth_;
  readScript(included, true);
  --includeDepth_;
}

}  // namespace regwizard::engine
