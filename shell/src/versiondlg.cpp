/*
 * Shows the versions of the program's files and the scrolling credits. CVersionDlg reads the
 * program directory from the settings and adds a page for the suite's files and, if there are
 * others, one for those. Each CVersionPropPage turns its names into lines with VersionLine, which
 * searches the file itself for a text marker through readMarker; TabStopDelegate then draws a
 * line's columns. CCreditsDlg is separate: it paints the credits once into a pixmap, and a timer
 * moves that pixmap up through a frame.
 */
#include "shell/versiondlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <utility>

#include "deskcore/keywords.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/rect3d.h"
#include "platform/resources.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {
namespace {

// The marker is looked for in this much of a file, read in pieces.
constexpr qint64 kMarkerSearchLimit = 8 * 1024 * 1024;
// At this size the search limit is reached after 32 full pieces.
constexpr qint64 kReadPiece = 256 * 1024;
// Counts the bytes after the marker's blank, including the zero byte that must end the text, so at
// most 199 bytes of version and description are accepted.
constexpr int kMarkerMax = 200;
// The marker's text followed by a blank. The blank is added at run time, so the search
// text never stands in this library itself: the library's own marker is found, not the
// text looked for.
const QByteArray kMarker = QByteArray("ORVO-VERSION") + ' ';

// The two tab stops of the list: each divided by the horizontal dialog base unit (the
// average character width) gives dialog units, a quarter of that width each, so the
// pixels are a quarter of the number.
constexpr int kTabStops[2] = {588, 2020};

// The stops become 147 and 505 pixels.
constexpr int tabStopPixels(int stop) { return stop / 4; }

// Draws a line's tab-separated columns at the list's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Replaces the base class's drawing altogether, so no selection or focus is painted. For an item
  // starting at 0 the columns begin at 2, 147 and 505; the first may reach 143, which leaves a gap
  // of 4 pixels before the next, and longer text is cut with an ellipsis. Columns after the third
  // are dropped.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QStringList columns = index.data().toString().split(u'\t');
    const QFontMetrics metrics(option.font);
    int stops[3] = {option.rect.left() + 2, option.rect.left() + tabStopPixels(kTabStops[0]),
                    option.rect.left() + tabStopPixels(kTabStops[1])};
    painter->save();
    painter->setPen(option.palette.color(QPalette::Text));
    for (int i = 0; i < columns.size() && i < 3; ++i) {
      const int right = i < 2 ? stops[i + 1] - 4 : option.rect.right();
      painter->drawText(
          QRect(stops[i], option.rect.top(), std::max(0, right - stops[i]), option.rect.height()),
          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
          metrics.elidedText(columns[i], Qt::ElideRight, std::max(0, right - stops[i])));
    }
    painter->restore();
  }
};

// The parts count just when found is true; a marker rejected halfway leaves some of them filled.
struct Marker {
  bool found = false;
  QString description;
  int parts[4] = {};
};

// The first marker in the first megabytes of the file. A marker whose version is not four
// numbers counts as none.
Marker readMarker(const QString& path) {
  Marker marker;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return marker;
  QByteArray carry;
  qint64 read = 0;
  while (read < kMarkerSearchLimit) {
    const QByteArray piece = file.read(std::min(kReadPiece, kMarkerSearchLimit - read));
    if (piece.isEmpty()) break;
    read += piece.size();
    // The marker is 13 bytes long and the carry 12, so one split between pieces is seen whole
    // here, while the carry alone can never hold a complete one that was already searched.
    const QByteArray window = carry + piece;
    const qsizetype at = window.indexOf(kMarker);
    if (at >= 0) {
      QByteArray text = window.mid(at + kMarker.size(), kMarkerMax);
      // A marker close to the end of its piece has its text cut off; the rest is fetched from the
      // file, even if that goes slightly past the search limit.
      if (text.size() < kMarkerMax && !file.atEnd()) text += file.read(kMarkerMax - text.size());
      const qsizetype end = text.indexOf('\0');
      if (end < 0) return marker;
      static const QRegularExpression form(
          QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5}) ?(.*)$"));
      const QRegularExpressionMatch match = form.match(QString::fromUtf8(text.left(end)));
      if (!match.hasMatch()) return marker;
      for (int i = 0; i < 4; ++i) {
        marker.parts[i] = match.captured(i + 1).toInt();
        // Five digits still allow 70000, which does not fit in 16 bits; found is still false at
        // this point, so the whole marker is dropped.
        if (marker.parts[i] > 0xFFFF) return marker;
      }
      marker.description = match.captured(5);
      marker.found = true;
      return marker;
    }
    // A marker may straddle two pieces.
    carry = window.right(kMarker.size() - 1);
  }
  return marker;
}

}  // namespace

QStringList SuiteFileNames() {
  QStringList names;
  // Both ends are included, so the ids of the file names must stay consecutive.
  for (uint32_t id = IDS_SUITE_FILE_FIRST; id <= IDS_SUITE_FILE_LAST; ++id) names << ShellString(id);
  return names;
}

QString VersionLine(const QString& directory, const QString& name) {
  const QString path = QDir(directory).filePath(name);
  const QFileInfo info(path);
  if (!info.exists()) return name + ShellString(IDS_VERSION_NOT_FOUND);
  // A directory of that name exists but cannot hold a marker, so it is listed as having no
  // version.
  const Marker marker = info.isFile() ? readMarker(path) : Marker();
  if (!marker.found) return name + ShellString(IDS_VERSION_NOT_AVAILABLE);
  const int count = marker.parts[3] != 0 ? 4 : 3;
  QStringList parts;
  for (int i = 0; i < count; ++i) parts << QString::number(marker.parts[i]);
  return name + u'\t' + marker.description + u'\t' + parts.join(u'.');
}

// --- the version page -------------------------------------------------------------------

CVersionPropPage::CVersionPropPage(const QString& caption, const QString& directory, QStringList names,
                                   QWidget* parent)
    : platform::PropertyPage(caption, kTemplateId, parent),
      m_strDirectory(directory),
      m_names(std::move(names)) {
  const platform::ResourceScope shellTexts(&ShellResources());
  m_list = new QListWidget(this);
  platform::setControlId(m_list, kListId);
  m_list->setSelectionMode(QAbstractItemView::NoSelection);
  // Items are sorted by their text as they are added, so the order of the names passed in does not
  // matter, and lines() returns the sorted order.
  m_list->setSortingEnabled(true);
  // A view does not own its delegate; the list as parent is what deletes it.
  m_list->setItemDelegate(new TabStopDelegate(m_list));
  auto* heads = new QWidget(this);
  const QFontMetrics metrics(font());
  const QString labels[3] = {ShellString(IDS_VERSION_FILE), ShellString(IDS_VERSION_DESCRIPTION),
                             ShellString(IDS_VERSION_VERSION)};
  const int stops[3] = {2, tabStopPixels(kTabStops[0]), tabStopPixels(kTabStops[1])};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(labels[i], heads);
    // Uses the delegate's own stops, moved by the list's frame, so that the headings stand above
    // their columns.
    label->move(stops[i] + m_list->frameWidth(), 0);
  }
  // The labels are placed by hand, and without a layout the widget would report no height to the
  // page.
  heads->setMinimumHeight(metrics.height() + 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heads);
  layout->addWidget(m_list, 1);
  setMinimumWidth(tabStopPixels(kTabStops[1]) + 90);
}

CVersionPropPage::~CVersionPropPage() = default;

// The files are read here and not in the constructor. Clearing the names keeps a second call from
// adding the lines twice.
void CVersionPropPage::OnInitDialog() {
  for (const QString& name : std::as_const(m_names)) m_list->addItem(VersionLine(m_strDirectory, name));
  m_names.clear();
}

bool CVersionPropPage::OnSetActive() {
  // Nothing on the page can be undone.
  const platform::ResourceScope shellTexts(&ShellResources());
  if (sheet())
    if (QPushButton* cancel = sheet()->button(platform::IDCANCEL))
      cancel->setText(ShellString(IDS_VERSION_CLOSE));
  return platform::PropertyPage::OnSetActive();
}

QStringList CVersionPropPage::lines() const {
  QStringList out;
  for (int row = 0; row < m_list->count(); ++row) out << m_list->item(row)->text();
  return out;
}

// --- the version sheet ------------------------------------------------------------------

CVersionDlg::CVersionDlg(QWidget* parent, int selectPage)
    : platform::PropertySheet(ShellString(IDS_VERSION_CAPTION), parent, selectPage) {
  const platform::ResourceScope shellTexts(&ShellResources());
  setApplyButtonShown(false);
  QString directory = profile::readString(IDS_KW_CORE, IDS_KW_PATH);
  // Without a directory the sheet gets no pages, which makes DoModal return without showing it.
  if (directory.isEmpty()) return;
  if (!directory.endsWith(u'/')) directory += u'/';
  const QStringList suite = SuiteFileNames();
  AddPage(new CVersionPropPage(ShellString(IDS_VERSION_GENERAL), directory, suite));
  QSet<QString> known;
  // Names are compared in lower case, so a file that differs from a suite name just in case is not
  // listed as an extra.
  for (const QString& name : suite) known.insert(name.toLower());
  QStringList extra;
  const QDir folder(directory);
  // Libraries are taken whether or not they are marked executable. Sorting is left to the list.
  for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Unsorted))
    if (!known.contains(file.fileName().toLower())) extra << file.fileName();
  // Picks up the programs; names ending in ".so" are skipped because the pass above has dealt with
  // them.
  for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Executable, QDir::Unsorted))
    if (!file.fileName().endsWith(QLatin1String(".so")) && !known.contains(file.fileName().toLower()))
      extra << file.fileName();
  if (!extra.isEmpty()) AddPage(new CVersionPropPage(ShellString(IDS_VERSION_EXTRA), directory, extra));
}

CVersionDlg::~CVersionDlg() = default;

int CVersionDlg::DoModal() {
  // An empty sheet is answered as if the user had cancelled it.
  return GetPageCount() == 0 ? platform::IDCANCEL : platform::PropertySheet::DoModal();
}

// --- credits ----------------------------------------------------------------------------

QStringList CCreditsDlg::CreditLines() {
  // A leading '*' marks a heading, which drawCredits removes and draws in black; other lines are
  // red. An empty string still takes up a line's height.
  return {QStringLiteral("*Orvo Desktop 3.1"),
          QString(),
          QStringLiteral("*Desktop"),
          QStringLiteral("The shell team"),
          QString(),
          QStringLiteral("*Calendar and Expenses"),
          QStringLiteral("The modules team"),
          QString(),
          QStringLiteral("*Vexlink"),
          QStringLiteral("The link team"),
          QString(),
          QStringLiteral("*Testing"),
          QStringLiteral("Everyone who synchronised"),
          QString(),
          QStringLiteral("*Thank you")};
}

CCreditsDlg::CCreditsDlg(QWidget* parent) : CBaseDialog(kTemplateId, parent, 1, 0) {
  const platform::ResourceScope shellTexts(&ShellResources());
  setWindowTitle(ShellString(IDS_CREDITS_CAPTION));
  // 230 x 263 dialog units.
  const QFontMetrics metrics(font());
  // A dialog unit is a quarter of the average character width across and an eighth of the font
  // height down. With a width of 6 and a height of 13 this gives 345 by 427 pixels. Multiplying
  // first keeps the rounding loss below one pixel.
  setFixedSize(230 * metrics.averageCharWidth() / 4, 263 * metrics.height() / 8);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(makeButton(ShellString(IDS_BUTTON_OK), platform::IDOK, true));
  buttons->addStretch();
  layout->addLayout(buttons);
  // One step is one pixel, so the text rises by at most about 100 pixels a second.
  m_timer.setInterval(10);
  connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

CCreditsDlg::~CCreditsDlg() = default;

// The order matters: the frame is cut from the client area, drawCredits takes its width from the
// frame, and the start position is the frame's height. The timer comes last because step uses all
// of these. A client area of 345 by 427 gives a frame of 305 by 307 and a start at 307.
void CCreditsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_rcClient = rect();
  m_rcFrame = m_rcClient.adjusted(20, 60, -20, -60);
  m_tile = LoadResourceBitmap(QStringLiteral("shell"), kTileBitmap);
  drawCredits();
  m_nTop = m_rcFrame.height();
  m_bStop = false;
  m_timer.start();
}

void CCreditsDlg::drawCredits() {
  // The logo's light grey shows the button face it is drawn on.
  const QPixmap logo = LoadMappedBitmap(QStringLiteral("shell"), kLogoBitmap, palette().button().color());
  QFont times(QStringLiteral("Times New Roman"));
  times.setStyleHint(QFont::Serif);
  times.setPixelSize(15);
  const QStringList lines = CreditLines();
  const int lineHeight = 15;
  // Leaves 10 pixels at each side, matching the offset in paintEvent. The minimum of 1 avoids a
  // null pixmap, on which no painter can open.
  const int width = std::max(1, m_rcFrame.width() - 20);
  // The 15 lines take 225 pixels, so the height is 245 plus two logos. Below, 4 pixels go above
  // the first logo and 8 before the second, which leaves 8 at the bottom. A null logo has height 0
  // and just closes up the space.
  const int height = int(lines.size()) * lineHeight + 2 * logo.height() + 20;
  m_credits = QPixmap(width, height);
  m_credits.fill(palette().button().color());
  QPainter painter(&m_credits);
  painter.setFont(times);
  int y = 4;
  if (!logo.isNull()) painter.drawPixmap((width - logo.width()) / 2, y, logo);
  y += logo.height();
  for (const QString& line : lines) {
    const bool heading = line.startsWith(u'*');
    painter.setPen(heading ? QColor(Qt::black) : QColor(Qt::red));
    painter.drawText(QRect(0, y, width, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                     heading ? line.mid(1) : line);
    y += lineHeight;
  }
  if (!logo.isNull()) painter.drawPixmap((width - logo.width()) / 2, y + 8, logo);
}

void CCreditsDlg::step() {
  if (m_bStop) return;
  // Rises from the frame's bottom; once its top has reached 4 pixels below the frame's
  // top it goes on until it has passed, then starts again from the bottom.
  --m_nTop;
  // With a height of 245 the pixmap is last drawn at -245; the next step makes -246 and sends it
  // back to the bottom.
  if (m_nTop + m_credits.height() < 0) m_nTop = m_rcFrame.height();
  update(m_rcFrame);
}

// The background and the frame are painted before the clip is set. From then on drawing is
// confined to two pixels inside the frame, which hides the parts of the pixmap that stick out
// above and below.
void CCreditsDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_tile.isNull())
    painter.drawTiledPixmap(rect(), m_tile);
  else
    painter.fillRect(rect(), palette().window());
  const CRect3D frame(m_rcFrame, 2, 35);
  frame.Draw(&painter);
  painter.setClipRect(m_rcFrame.adjusted(2, 2, -2, -2));
  painter.fillRect(m_rcFrame.adjusted(2, 2, -2, -2), palette().button());
  painter.drawPixmap(m_rcFrame.left() + 10, m_rcFrame.top() + m_nTop, m_credits);
}

void CCreditsDlg::mousePressEvent(QMouseEvent* event) {
  // A left click anywhere on the dialog's own surface ends it with 0, the same result as OK.
  if (event->button() == Qt::LeftButton) {
    stop();
    EndDialog(0);
    return;
  }
  CBaseDialog::mousePressEvent(event);
}

void CCreditsDlg::OnOK() {
  stop();
  EndDialog(0);
}

void CCreditsDlg::stop() {
  // The flag makes step return at once should a tick still arrive after the timer is stopped.
  m_bStop = true;
  m_timer.stop();
  update();
}

}  // namespace shell
