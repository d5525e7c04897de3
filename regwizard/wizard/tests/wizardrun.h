#pragma once
// A wizard built for a test: its own settings and data folders, a clock that moves only
// when told, the wizard's factory, and the product lists next to the program.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include <regwizard/data/clock.h>
#include <regwizard/engine/context.h>
#include <regwizard/engine/pagebuilder.h>
#include <regwizard/enginecore/strings.h>
#include <regwizard/wizard/factory.h>
#include <regwizard/wizard/pages.h>
#include <regwizard/wizard/regwind.h>

#include "testsupport/testenv.h"

namespace regwizard::wizard::test {

// 2024-03-15 12:30:00 UTC.
inline constexpr platform::TimeValue kStart = 1710505800;

// The folder of the built programs, where the product lists are.
inline QString programFolder() { return QFileInfo(testsupport::builtProgram("regwizard")).absolutePath(); }

struct WizardRun {
  // A script's text, or "PAGES" and a language code for the program's own script.
  explicit WizardRun(const QByteArray& script, QByteArray flags = {}, QByteArray language = "EN",
                     engine::FieldList commandLine = {}) {
    build(script, std::move(flags), std::move(language), std::move(commandLine));
  }
  // Built later, once the test has prepared the folders.
  WizardRun() = default;
  void build(const QByteArray& script, QByteArray flags = {}, QByteArray language = "EN",
             engine::FieldList commandLine = {}) {
    context.clock = &clock;
    builder = std::make_unique<engine::PageBuilder>(context, std::move(flags), language);
    builder->setFactory(std::make_unique<WizardFactory>());
    builder->setProgramFolder(programFolder());
    builder->setCommandLineFields(std::move(commandLine));
    builder->read(script.startsWith("PAGES") ? engine::textResource(script) : script);
    if (RegWind* window = wizardOrNull()) window->language().set(language);
  }
  RegWind* wizardOrNull() const { return builder ? dynamic_cast<RegWind*>(builder->wizard()) : nullptr; }
  RegWind& wizard() const {
    RegWind* window = wizardOrNull();
    if (!window) throw std::runtime_error("no wizard window");
    return *window;
  }
  template <typename T = engine::WzWind>
  T& find(const char* name) const {
    T* found = dynamic_cast<T*>(wizard().findByName(name));
    if (!found) throw std::runtime_error(std::string("no window ") + name);
    return *found;
  }
  QByteArray pageName() const {
    const WzRegPage* page = wizard().currentPage();
    return page ? page->name() : QByteArray();
  }

  testsupport::TestEnvironment env;
  data::ManualClock clock{kStart};
  engine::WizardContext context;
  std::unique_ptr<engine::PageBuilder> builder;
};

// The button of that name on the page that shows.
inline void click(WizardRun& run, const char* name) {
  WzRegPage* page = run.wizard().currentPage();
  ASSERT_NE(page, nullptr);
  auto* button =
      qobject_cast<QPushButton*>(page->findByName(name) ? page->findByName(name)->platformWindow() : nullptr);
  ASSERT_NE(button, nullptr) << name << " on " << page->name().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

inline void fillDetails(WizardRun& run, const char* country) {
  for (const auto& [tag, value] : {std::pair{"FNAM", "Pat"},
                                   {"LNAM", "Smith"},
                                   {"ADR1", "1 Main Street"},
                                   {"CITY", "Springfield"},
                                   {"EMAL", "pat@example.com"}})
    run.find(tag).setValue(value);
  run.find("CTRY").setValue(country);
}

// Every notification a window sends to its listeners: command, argument, its text.
class Recorder : public engine::WzWind {
 public:
  Recorder() : WzWind(nullptr) {}
  void command(engine::WzWind& sender, int command, const engine::CommandArg& argument) override {
    seen.push_back({sender.name(), command, argument.number, argument.text});
  }
  struct Seen {
    QByteArray sender;
    int command;
    int number;
    QByteArray text;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
};

}  // namespace regwizard::wizard::test
