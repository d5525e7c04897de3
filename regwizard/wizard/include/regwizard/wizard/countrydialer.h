#pragma once
// The access-number chooser on the modem page (COUNTRYDIALER): three drop-down lists
// (country, city, number, named "CtMn") and an edit box ("-Fnl") holding the number to
// dial. Its value is the edit box's text; choosing a country or a city fills the lists
// below and puts their first number into the edit box; choosing a number changes
// nothing else (the owner may type any number). The table is the text resource
// "X25NUMS" + the language code ("X25NUMS" alone for English): lines of country, city
// and number separated by tabs.
#include <QByteArray>
#include <QByteArrayView>
#include <QWidget>
#include <vector>

#include <regwizard/engine/wzwind.h>
#include <regwizard/enginecore/script.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

class QComboBox;

namespace regwizard::wizard {

class WzCombo;
class WzEdit;

class REGWIZARD_WIZARD_EXPORT CountryDialer {
 public:
  static constexpr qsizetype kCountryWidth = 27;
  static constexpr qsizetype kCityWidth = 29;
  static constexpr qsizetype kNumberWidth = 21;

  struct Entry {
    QByteArray country;
    QByteArray city;
    QByteArray number;
  };
  enum Column { Country = 0, City = 1, Number = 2 };

  // The table of a language ("EN" has no suffix); empty when it has none.
  void load(QByteArrayView languageCode);
  // Lines "country<TAB>city<TAB>number"; a carriage return before the line end is
  // dropped; columns are cut to their widths; a line without a tab is passed over, one
  // with a single tab has no number. The text's last byte is taken as its end.
  void parse(const QByteArray& text);

  // The column's texts, in table order, of the entries that match the filters (empty:
  // any), without a text equal to the one just before.
  std::vector<QByteArray> column(Column which, QByteArrayView country = {}, QByteArrayView city = {}) const;
  // Fills a list box with column() and selects nothing.
  void fillList(Column which, QByteArrayView country, QByteArrayView city, QComboBox& list) const;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

class REGWIZARD_WIZARD_EXPORT CtryDialerWind : public QWidget, public engine::WzWind {
 public:
  static constexpr int kCountryId = 1, kCityId = 2, kNumberId = 3, kNumberEditId = 4;

  CtryDialerWind(QWidget* parent, const engine::StatementArguments& arguments, QByteArrayView languageCode);

  const CountryDialer& table() const { return table_; }
  QComboBox* list(int id) const;
  QWidget* numberEdit() const;

  // The edit box's text; setting a value does nothing.
  QByteArray value() const override;
  void setValue(QByteArrayView) override {}
  void enableWindow(bool enable) override;
  void applyFont(const engine::WzFont& font) override;
  // A child's change of state stops here; its other commands go on.
  void command(engine::WzWind& sender, int command, const engine::CommandArg& argument) override;

 private:
  void layOut();
  void refreshFromCountry();
  void refreshFromCity();

  CountryDialer table_;
  WzCombo* lists_[3] = {};
  WzEdit* number_ = nullptr;
};

}  // namespace regwizard::wizard
