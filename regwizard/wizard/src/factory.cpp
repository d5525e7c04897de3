/*
 * Turns script keywords into the wizard window and its controls. makeWizard() builds the top
 * window; makeWindow() reads a statement's arguments, constructs the class for its keyword under
 * the container's widget, and then applies name, rectangle, flags and visibility in one common
 * part. That part has exceptions for classes that settle some of these themselves, so a new
 * keyword needs a case in the switch and a check of the conditions after it. The result is null
 * for an unknown keyword or a popup without its list.
 */
#include "regwizard/wizard/factory.h"

#include <QWidget>

#include <regwizard/engine/context.h>

#include "logging.h"
#include "regwizard/wizard/buttons.h"
#include "regwizard/wizard/combo.h"
#include "regwizard/wizard/countrydialer.h"
#include "regwizard/wizard/groups.h"
#include "regwizard/wizard/pages.h"
#include "regwizard/wizard/regwind.h"
#include "regwizard/wizard/statics.h"

namespace regwizard::wizard {

using engine::Keyword;

std::unique_ptr<engine::WizardSink> WizardFactory::makeWizard(engine::ScriptReader& reader,
                                                              engine::WizardContext& context) {
  return std::make_unique<KXRWRegWind>(context, engine::readArguments(Keyword::Wind, reader));
}

std::unique_ptr<engine::WzWind> WizardFactory::makeWindow(Keyword keyword, engine::ScriptReader& reader,
                                                          const engine::ControlSetup& setup) {
  QWidget* parent = setup.container.platformWindow();
  // The arguments are read ahead of the switch, so this happens even for a keyword that then
  // yields no window.
  const engine::StatementArguments a = engine::readArguments(keyword, reader);
  std::unique_ptr<engine::WzWind> made;
  switch (keyword) {
    case Keyword::Page:
      made = std::make_unique<WzRegPage>(parent, a);
      break;
    case Keyword::MethodPage:
      made = std::make_unique<MethodPage>(parent, a);
      break;
    case Keyword::ModemPage:
      made = std::make_unique<ModemPage>(parent, a);
      break;
    case Keyword::BasicGroup:
      made = std::make_unique<WzBasicGroup>(parent, a);
      break;
    case Keyword::Group:
      made = std::make_unique<WzGroupWindow>(parent, a);
      break;
    case Keyword::MultiGroup:
      made = std::make_unique<WzMultiGroup>(parent, a);
      break;
    case Keyword::HorizRule:
      made = std::make_unique<WzHorizRule>(parent, a);
      break;
    case Keyword::Caption:
      made = std::make_unique<WzCaption>(parent, a);
      break;
    case Keyword::Edit:
      made = std::make_unique<WzEdit>(parent, a, setup.context.defaultFlags, setup.startsTabGroup);
      // An edit gets the context's default flags here instead of the statement's own, which is why
      // the common part below leaves its flags alone.
      made->setFlags(setup.context.defaultFlags);
      break;
    case Keyword::PushButton:
      made = std::make_unique<WzPushButton>(parent, a);
      break;
    case Keyword::CheckBox:
    case Keyword::RadioButton: {
      // Check boxes and radio buttons share one class and differ in the style passed here. With
      // ClickFocus a radio button in a group is skipped by Tab but can still be clicked.
      auto button = std::make_unique<WzStateButton>(
          parent, a, keyword == Keyword::CheckBox ? WzStateButton::CheckBox : WzStateButton::RadioButton);
      // In a radio group the group is the tab stop.
      if (keyword == Keyword::RadioButton && dynamic_cast<WzGroupWindow*>(&setup.container))
        button->setFocusPolicy(Qt::ClickFocus);
      made = std::move(button);
      break;
    }
    case Keyword::Popup:
      // WzPopup takes its list by reference, so it cannot be built without one. WzCombo takes a
      // pointer, which may be null.
      if (!setup.list) return nullptr;
      made = std::make_unique<WzPopup>(parent, a, *setup.list);
      break;
    case Keyword::Combo:
      made = std::make_unique<WzCombo>(parent, a, setup.context.defaultFlags, setup.list);
      break;
    case Keyword::ClearButton:
      made = std::make_unique<WzClearButton>(parent, a, setup.context);
      break;
    case Keyword::Box:
      made = std::make_unique<WzBox>(parent, a);
      break;
    case Keyword::Graphic:
      made = std::make_unique<WzDibWind>(parent, a);
      break;
    case Keyword::HoverButton:
      made = std::make_unique<CHoverButton>(parent, a);
      break;
    case Keyword::ToggleButton:
      made = std::make_unique<WzToggleButton>(parent, a);
      break;
    case Keyword::DataHolder:
      made = std::make_unique<WzDataHolder>(a);
      break;
    case Keyword::CountryDialer:
      // The language code selects the number table that the dialer loads in its constructor.
      made = std::make_unique<CtryDialerWind>(parent, a, setup.languageCode);
      break;
    default:
      qCWarning(lcWizard) << "No window for the keyword" << engine::keywordName(keyword);
      return nullptr;
  }
  made->setName(a.name);
  // A list's height is its dropped-down part's and a picture takes its bitmap's size.
  if (keyword != Keyword::Combo && keyword != Keyword::Graphic) made->setWindowRect(a.rect);
  // CtryDialerWind adds kOneField to its flags in its constructor; setting the statement's flags
  // again would lose that bit and its inner lists would be treated as separate fields.
  if (keyword != Keyword::Edit && keyword != Keyword::Combo && keyword != Keyword::CountryDialer &&
      keyword != Keyword::ToggleButton)
    made->setFlags(a.flags);
  // Qt keeps a child widget hidden if it is created after its parent was shown, so controls are
  // shown explicitly. Pages are left out because the wizard window decides which page is visible.
  // A window without a widget is passed over.
  if (QWidget* widget = made->platformWindow();
      widget && keyword != Keyword::Page && keyword != Keyword::MethodPage && keyword != Keyword::ModemPage)
    widget->show();
  return made;
}

}  // namespace regwizard::wizard
