/*
 * Holds the library's text table and works out the path of its help file. The resource module is
 * built on the first call and shared by all later ones. The help file comes from the conduit
 * registry: readHelpFile fetches the text and helpFileFor turns it into a file name.
 */
#include "library.h"

#include <vector>

#include "conduitmonitor/loglines.h"
#include "conduitreg/conduitreg.h"
#include "orvocmn/orvocmn.h"
#include "platform/resources.h"

namespace expconduit {

// The ids must stay as they are, since a language library translates by them. Countries run from
// 418 to 441 and their symbols from 442 to 465 in the same order, so a symbol's id is its
// country's plus 24: Germany 426, DM 450. The euro's pair, 502 and 503, stands apart at the end.
// The table is static like the module, so the pointer handed to the module stays valid.
platform::ResourceModule& expenseResources() {
  // Besides the log texts, the expense vocabulary a language library of the conduit
  // translates: the expense application's words, the standard currencies' countries and
  // then their symbols, the expense types, the payment types, and the euro. (The conduit's
  // own code names expense types through the record table.)
  // clang-format off
  static const std::vector<platform::StringEntry> table = conduitmonitor::withLogStrings({
      {412, "Expense"},
      {413, "Trips"},
      {414, "Currency"},
      {415, "Trip"},
      {416, "Expenses"},
      {417, "End"},
      {418, "Australia"},
      {419, "Austria"},
      {420, "Belgium"},
      {421, "Brazil"},
      {422, "Canada"},
      {423, "Denmark"},
      {424, "Finland"},
      {425, "France"},
      {426, "Germany"},
      {427, "Hong Kong"},
      {428, "India"},
      {429, "Italy"},
      {430, "Japan"},
      {431, "Korea"},
      {432, "Mexico"},
      {433, "Netherlands"},
      {434, "New Zealand"},
      {435, "Norway"},
      {436, "P.R.C."},
      {437, "Spain"},
      {438, "Sweden"},
      {439, "Switzerland"},
      {440, "United Kingdom"},
      {441, "United States"},
      {442, "$"},
      {443, "S"},
      {444, "BF"},
      {445, "R$"},
      {446, "$"},
      {447, "Dkr"},
      {448, "Mk"},
      {449, "FF"},
      {450, "DM"},
      {451, "$"},
      {452, "Rs"},
      {453, "L"},
      {454, "\u00a5"},
      {455, "W"},
      {456, "$"},
      {457, "F"},
      {458, "$"},
      {459, "Kr"},
      {460, "\u00a5"},
      {461, "Pts"},
      {462, "Kr"},
      {463, "Fr."},
      {464, "\u00a3"},
      {465, "$"},
      {466, "Airfare"},
      {467, "Breakfast"},
      {468, "Bus"},
      {469, "Business Meals"},
      {470, "Car Rental"},
      {471, "Dinner"},
      {472, "Entertainment"},
      {473, "Fax"},
      {474, "Gas"},
      {475, "Gifts"},
      {476, "Hotel"},
      {477, "Incidentals"},
      {478, "Laundry"},
      {479, "Limo"},
      {480, "Lodging"},
      {481, "Lunch"},
      {482, "Mileage"},
      {483, "Other"},
      {484, "Parking"},
      {485, "Postage"},
      {486, "Snack"},
      {487, "Subway"},
      {488, "Supplies"},
      {489, "Taxi"},
      {490, "Telephone"},
      {491, "Tips"},
      {492, "Tolls"},
      {493, "Train"},
      {494, "American Express"},
      {495, "Cash"},
      {496, "Check"},
      {497, "Credit Card"},
      {498, "MasterCard"},
      {499, "Prepaid"},
      {500, "VISA"},
      {501, "Unfiled"},
      {502, "EU"},
      {503, "\u20ac"},
  });
  // clang-format on
  static platform::ResourceModule module(QStringLiteral("expconduit"), table.data(), table.size());
  return module;
}

QString helpFileFor(const QString& registryText) {
  if (registryText.isEmpty()) return {};
  // Only the last dot counts: "exp.v2.txt" becomes "exp.v2.hlp", and a text without a dot just
  // gets the ending added.
  const qsizetype dot = registryText.lastIndexOf(QLatin1Char('.'));
  return (dot < 0 ? registryText : registryText.left(dot)) + QStringLiteral(".hlp");
}

QString readHelpFile() {
  uint32_t size = 256;
  std::vector<char> buffer(size);
  int r = CondRegHelpDirectory(buffer.data(), &size);
  // `size` goes in as the room available and comes back as the room needed. The second test allows
  // the retry only when more room is really asked for; there is one retry, and if that fails too
  // the result is empty.
  if (r == kCmnTooSmall && size > buffer.size()) {
    buffer.resize(size);
    r = CondRegHelpDirectory(buffer.data(), &size);
  }
  return r == kCmnOk ? helpFileFor(QString::fromUtf8(buffer.data())) : QString();
}

}  // namespace expconduit
