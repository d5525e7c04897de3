/*
 * Lets the user pick a dial-in number by country, then city, then number. CountryDialer parses a
 * tab-separated text resource into entries and answers which texts a column holds for a given
 * country and city; CtryDialerWind shows the three columns as lists above an edit box. A choice
 * flows downwards: a new country refills the cities, a new city refills the numbers, and the
 * selected number is copied into the edit box, whose text is the value of the whole control.
 */
#include "regwizard/wizard/countrydialer.h"

#include <platform/ui/dialog.h>
#include <QComboBox>
#include <QFontMetrics>

#include <regwizard/enginecore/strings.h>

#include "bytes.h"
#include "regwizard/wizard/combo.h"
#include "regwizard/wizard/statics.h"

namespace regwizard::wizard {
namespace {

// Vertical dialog units in pixels for a font: its height is eight units.
int dialogUnitsY(const QFont& font, int units) { return units * QFontMetrics(font).height() / 8; }

QByteArray cut(QByteArrayView text, qsizetype width) {
  return text.first(std::min(text.size(), width)).toByteArray();
}

}  // namespace

void CountryDialer::load(QByteArrayView languageCode) {
  // The language code is the suffix of the resource name, so DE reads X25NUMSDE, while EN reads
  // the plain X25NUMS.
  const QByteArray name =
      languageCode == "EN" ? QByteArray("X25NUMS") : "X25NUMS" + languageCode.toByteArray();
  parse(engine::textResource(name));
}

// Replaces the whole table. A line is country, city and number with tabs between; texts are cut to
// their column's width in bytes, and whatever follows a third tab is dropped.
void CountryDialer::parse(const QByteArray& text) {
  entries_.clear();
  // The table's last byte stands for its end (it is normally the last line feed).
  const QByteArray body = text.left(std::max<qsizetype>(0, text.size() - 1));
  for (QByteArrayView line : body.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    const qsizetype firstTab = line.indexOf('\t');
    // firstTab is -1 for a line without a tab and 0 for one with an empty country; neither becomes
    // an entry.
    if (line.isEmpty() || firstTab <= 0) continue;  // no country column
    const qsizetype secondTab = line.indexOf('\t', firstTab + 1);
    Entry entry;
    entry.country = cut(line.first(firstTab), kCountryWidth);
    // With a single tab the rest of the line is the city and the number stays empty.
    if (secondTab < 0) {
      entry.city = cut(line.sliced(firstTab + 1), kCityWidth);
    } else {
      entry.city = cut(line.sliced(firstTab + 1, secondTab - firstTab - 1), kCityWidth);
      QByteArrayView number = line.sliced(secondTab + 1);
      const qsizetype end = number.indexOf('\t');
      if (end >= 0) number = number.first(end);
      entry.number = cut(number, kNumberWidth);
    }
    entries_.push_back(std::move(entry));
  }
}

// An empty country or city sets no condition, so the country column is asked for with both empty.
// The texts come in table order.
std::vector<QByteArray> CountryDialer::column(Column which, QByteArrayView country,
                                              QByteArrayView city) const {
  std::vector<QByteArray> texts;
  for (const Entry& entry : entries_) {
    if (!country.isEmpty() && entry.country != country) continue;
    if (!city.isEmpty() && entry.city != city) continue;
    const QByteArray& text = which == Country ? entry.country : which == City ? entry.city : entry.number;
    // Compares with the last text taken only, so the rows of one country must stand together in
    // the table for it to be listed once.
    if (!texts.empty() && texts.back() == text) continue;
    texts.push_back(text);
  }
  return texts;
}

void CountryDialer::fillList(Column which, QByteArrayView country, QByteArrayView city,
                             QComboBox& list) const {
  list.clear();
  for (const QByteArray& text : column(which, country, city)) list.addItem(toText(text));
}

// The order matters: layOut() and the refresh methods use the three lists and the edit box without
// a null check, so all four must exist, and the table must be loaded, before they run.
CtryDialerWind::CtryDialerWind(QWidget* parent, const engine::StatementArguments& arguments,
                               QByteArrayView languageCode)
    : QWidget(parent), WzWind(this) {
  setName(arguments.name);
  setWindowRect(arguments.rect);
  // The chooser is one field: the lists inside are neither collected nor filled apart.
  setFlags(arguments.flags | engine::flag::kOneField);
  table_.load(languageCode);

  const int ids[3] = {kCountryId, kCityId, kNumberId};
  for (int k = 0; k < 3; ++k) {
    engine::StatementArguments list;
    list.name = "CtMn";
    list.rect = QRect(0, 0, 0, 120);           // room for the dropped-down part
    list.flags = engine::flag::kCaptionValue;  // no placeholder
    auto combo = std::make_unique<WzCombo>(this, list, 0, nullptr);
    platform::setControlId(combo.get(), ids[k]);
    combo->show();
    lists_[k] = static_cast<WzCombo*>(&addChild(std::move(combo)));
  }
  engine::StatementArguments edit;
  edit.name = "-Fnl";
  auto numberEdit = std::make_unique<WzEdit>(this, edit, 0, false);
  platform::setControlId(numberEdit->editor(), kNumberEditId);
  numberEdit->show();
  number_ = static_cast<WzEdit*>(&addChild(std::move(numberEdit)));
  layOut();

  table_.fillList(CountryDialer::Country, {}, {}, *lists_[0]);
  // Index -1 leaves nothing selected when the table gave no entries.
  lists_[0]->setCurrentIndex(lists_[0]->count() > 0 ? 0 : -1);
  refreshFromCountry();
}

void CtryDialerWind::layOut() {
  // The lists one below the other, each 26 dialog units below the one before, and the
  // edit box 70 pixels below the top of the third list, 20 high.
  const int width = windowRect().width();
  // With a font 16 pixels high, 26 units are 26 * 16 / 8 = 52 pixels, so the lists start at 0, 52
  // and 104 and the edit box at 174.
  const int step = dialogUnitsY(font(), 26);
  for (int k = 0; k < 3; ++k) lists_[k]->setGeometry(0, k * step, width, lists_[k]->sizeHint().height());
  number_->setWindowRect(QRect(0, 2 * step + 70, width, 20));
}

// Maps the ids 1 to 3 to the array slots 0 to 2; another id gives null.
QComboBox* CtryDialerWind::list(int id) const { return id >= 1 && id <= 3 ? lists_[id - 1] : nullptr; }

QWidget* CtryDialerWind::numberEdit() const { return number_->editor(); }

// The edit box decides, so a number typed there counts even if it is not in the table.
QByteArray CtryDialerWind::value() const { return number_->value(); }

// Selects the first city of the chosen country and goes on to the numbers, so the lower lists do
// not keep entries of the country chosen before.
void CtryDialerWind::refreshFromCountry() {
  table_.fillList(CountryDialer::City, lists_[0]->windowText(), {}, *lists_[1]);
  lists_[1]->setCurrentIndex(lists_[1]->count() > 0 ? 0 : -1);
  refreshFromCity();
}

void CtryDialerWind::refreshFromCity() {
  table_.fillList(CountryDialer::Number, lists_[0]->windowText(), lists_[1]->windowText(), *lists_[2]);
  lists_[2]->setCurrentIndex(lists_[2]->count() > 0 ? 0 : -1);
  // Overwrites what the edit box held, including typed text, with the first matching number.
  number_->setWindowText(lists_[2]->windowText());
}

void CtryDialerWind::enableWindow(bool enable) {
  WzWind::enableWindow(enable);
  for (WzWind* child : childWindows()) child->enableWindow(enable);
}

// The row step comes from the font height, so the children are placed again after they have the
// new font.
void CtryDialerWind::applyFont(const engine::WzFont& font) {
  WzWind::applyFont(font);
  for (WzWind* child : childWindows()) child->applyFont(font);
  layOut();
}

void CtryDialerWind::command(engine::WzWind& sender, int command, const engine::CommandArg& argument) {
  // State changes of the inner controls stop here; the other commands go on to the base class
  // after the lists are refreshed.
  if (command == engine::command::kStateChanged) return;
  if (command == engine::command::kEntryChosen) {
    if (&sender == lists_[0]) refreshFromCountry();
    if (&sender == lists_[1]) refreshFromCity();
  }
  WzWind::command(sender, command, argument);
}

}  // namespace regwizard::wizard
