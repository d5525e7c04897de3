/*
 * Turns a registration record into positioned text items and paints them on one page.
 * submitByPrint joins the header and user fields and hands them to print(), which keeps the mode
 * and a pointer to the list only while OnFilePrint runs. OnPrint builds the items with
 * printLayout, keeps them as the last page and draws each. Layout is separate from painting, so
 * the items can be examined without a printer.
 */
#include "regwizard/submit/printform.h"

#include <QPainter>
#include <QPrinter>
#include <array>
#include <set>

#include <platform/codepage.h>
#include <platform/ui/printfile.h>
#include <regwizard/enginecore/script.h>
#include <regwizard/submitcore/logging.h>
#include <regwizard/wizard/regwind.h>

#include "submittexts.h"

namespace regwizard::submit {
namespace {

constexpr int kLineStep = 18;
constexpr int kColumnLeft = 50;
constexpr int kColumnWidth = 250;
constexpr int kCharactersPerColumn = 16;

// The registration service's postal addresses by region: four blocks of seven lines.
// The first block's second line gives way to "and all other countries not listed".
constexpr std::array<std::array<const char*, 7>, 4> kPostalBlocks = {{
    {"Enrolmaster Registration", "", "PO Box 4100", "Springfield, OR 97477", "USA", "", ""},
    {"Enrolmaster Registration Europe", "Postfach 12 03", "10117 Berlin", "Germany", "", "", ""},
    {"Enrolmaster Registration UK", "PO Box 781", "Reading RG1 1AA", "United Kingdom", "", "", ""},
    {"Enrolmaster Registration Asia Pacific", "PO Box 2200", "Sydney NSW 2001", "Australia", "", "", ""},
}};

void addAddressPart(std::vector<PrintItem>& items, const engine::WizardContext& context) {
  using Font = PrintItem::Font;
  items.push_back({50, -20, context.text(prvw::kMailTo), false, Font::Address});
  for (std::size_t block = 0; block < kPostalBlocks.size(); ++block) {
    const int x = block < 2 ? 50 : 420;
    const int top = block % 2 == 0 ? 0 : -150;
    for (std::size_t line = 0; line < kPostalBlocks[block].size(); ++line) {
      QString text = QString::fromUtf8(kPostalBlocks[block][line]);
      if (block == 0 && line == 1) text = context.text(prvw::kOtherCountries);
      // The position comes from the line index, so a skipped line moves no other line.
      if (text.isEmpty()) continue;
      items.push_back({x, top - 50 - 20 * static_cast<int>(line), text, false, Font::Address});
    }
  }
}

// Fills each column from top to bottom before starting the next one. Internal fields use up no
// row.
void addFieldList(std::vector<PrintItem>& items, const data::FieldList& fields, int top, int rowsPerColumn) {
  // Cells (column, row) that a long value of an earlier column still covers.
  std::set<std::pair<int, int>> covered;
  int column = 0, row = 0;
  auto moveDown = [&] {
    if (++row >= rowsPerColumn) {
      row = 0;
      ++column;
    }
  };
  for (const data::Field& field : fields) {
    if (engine::nameRole(field.tag()) == engine::NameRole::Internal) continue;
    while (covered.count({column, row})) moveDown();
    const QByteArray line = "<" + field.tag().left(4) + ">  " + field.value();
    items.push_back({kColumnLeft + kColumnWidth * column, top - kLineStep * row, platform::fromCp1252(line)});
    // Integer division: 15 characters spill into no column, 16 cover one cell to the right and 40
    // cover two. Those columns are still unvisited, since filling runs column by column.
    const int spill = static_cast<int>(field.value().size()) / kCharactersPerColumn;
    for (int k = 1; k <= spill; ++k) covered.insert({column + k, row});
    moveDown();
  }
}

}  // namespace

// Both modes end at the same height: the last of 34 rows is at -370 - 18 * 33 = -964, the last of
// 49 at -100 - 18 * 48 = -964. Changing a top or a row count moves that bottom edge.
std::vector<PrintItem> printLayout(PrintMode mode, const data::FieldList& fields,
                                   const engine::WizardContext& context) {
  std::vector<PrintItem> items;
  if (mode == PrintMode::Post) {
    addAddressPart(items, context);
    addFieldList(items, fields, -370, 34);
  } else {
    const engine::WizardText* texts[] = {&prvw::kFaxTo, &prvw::kAutomated, &prvw::kNoCoverSheet};
    for (int i = 0; i < 3; ++i) items.push_back({420, -30 - 18 * i, context.text(*texts[i]), true});
    addFieldList(items, fields, -100, 49);
  }
  return items;
}

CPrintMeView::CPrintMeView(const engine::WizardContext& context) : context_(context) {
  setAttribute(Qt::WA_DontShowOnScreen);
}

// The list belongs to the caller, so the pointer is dropped before returning. A cancelled dialog
// returns false as well, but only other failures are logged.
bool CPrintMeView::print(PrintMode mode, const data::FieldList& fields) {
  mode_ = mode;
  fields_ = &fields;
  cancelled_ = false;
  const bool printed = OnFilePrint();
  fields_ = nullptr;
  if (!printed && !cancelled_) qCWarning(lcSubmit) << "The registration form could not be printed";
  return printed;
}

bool CPrintMeView::OnPreparePrinting(platform::PrintInfo& info) {
  info.maxPage = 1;
  // A file in a folder that exists, never the home folder itself.
  if (info.printer) platform::proposePrintFile(*info.printer, QStringLiteral("Registration"));
  cancelled_ = !DoPreparePrinting(info);
  return !cancelled_;
}

void CPrintMeView::OnPrint(QPainter& painter, platform::PrintInfo& info) {
  if (!fields_ || !info.printer) return;
  // Hundredths of an inch to device pixels; y grows upwards on the form.
  const double sx = info.printer->logicalDpiX() / 100.0;
  // At 600 dpi one unit is 6 pixels, so y -370 is painted 2220 pixels down.
  const double sy = info.printer->logicalDpiY() / 100.0;
  QFont page = painter.font();
  page.setWeight(QFont::ExtraBold);  // 800
  // Copied after the weight is set, so addresses are extra bold too.
  QFont address = page;
  address.setPointSize(9);
  lastPage_ = printLayout(mode_, *fields_, context_);
  for (const PrintItem& item : lastPage_) {
    painter.setFont(item.font == PrintItem::Font::Address ? address : page);
    const QPointF at(item.x * sx, -item.y * sy);
    const QSizeF room(info.drawRect.width() * 2.0, info.drawRect.height());
    // A centred item's x is the middle of its box, so the box starts half its width further left.
    const QRectF box = item.centred ? QRectF(at.x() - room.width() / 2, at.y(), room.width(), room.height())
                                    : QRectF(at, room);
    painter.drawText(box, (item.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop, item.text);
  }
}

bool submitByPrint(wizard::RegWind& wizard, CPrintMeView& view, PrintMode mode) {
  data::FieldList fields = wizard.record().headerFields;
  fields.merge(wizard.record().userFields);
  return view.print(mode, fields);
}

}  // namespace regwizard::submit
