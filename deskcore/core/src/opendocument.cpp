/*
 * Collects paragraphs and tables, or the cells of one sheet, in memory and turns them into a
 * single OpenDocument XML byte array. Both ToFlatXml methods open the root through beginDocument,
 * add their own body and close the root themselves. Text from either class goes through
 * writeParagraphText, the one place where characters become elements or are dropped. The
 * spreadsheet keeps cells, column widths and alignments in separate maps keyed from 1, and works
 * out its size from them each time it is asked.
 */
#include "deskcore/opendocument.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

// One character of a column's width, in inches (the spreadsheet's standard font).
constexpr double kCharacterWidthInches = 0.1;

// Leaves the root element open: the caller writes the content and then closes it.
void beginDocument(QXmlStreamWriter& xml, const QString& mimeType) {
  // No indentation: white space inside a paragraph would become text.
  xml.setAutoFormatting(false);
  xml.writeStartDocument();
  // Declared before an element is open, the prefixes land on the root, so the elements and
  // attributes below can use them without declaring them again.
  xml.writeNamespace(kOffice, QStringLiteral("office"));
  xml.writeNamespace(kStyle, QStringLiteral("style"));
  xml.writeNamespace(kText, QStringLiteral("text"));
  xml.writeNamespace(kTable, QStringLiteral("table"));
  xml.writeNamespace(kFo, QStringLiteral("fo"));
  xml.writeStartElement(kOffice, QStringLiteral("document"));
  xml.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.2"));
  xml.writeAttribute(kOffice, QStringLiteral("mimetype"), mimeType);
}

// The text of one paragraph: tabs and line breaks become their elements, and so do
// blanks that the format would otherwise run together (a second blank in a row, a blank
// that begins the paragraph); characters XML cannot hold are left out.
void writeParagraphText(QXmlStreamWriter& xml, const QString& text) {
  // Plain characters gather here until an element is due. Each branch that writes an element must
  // flush first, or the text before it would come out after it.
  QString run;
  auto flush = [&] {
    if (!run.isEmpty()) xml.writeCharacters(run);
    run.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u' ') {
      qsizetype blanks = 1;
      while (i + blanks < text.size() && text[i + blanks] == u' ') ++blanks;
      const bool leading = i == 0;
      if (!leading) run += c;
      // The number of blanks that need the element. For "a", three blanks, "b": one blank joins
      // the run and kept is 2. For two blanks at the start, none joins the run and kept is also 2.
      const qsizetype kept = leading ? blanks : blanks - 1;
      if (kept > 0) {
        flush();
        xml.writeEmptyElement(kText, QStringLiteral("s"));
        // The count may be left out for a single blank, because the format takes 1 as its default.
        if (kept > 1) xml.writeAttribute(kText, QStringLiteral("c"), QString::number(kept));
      }
      // The loop's own increment steps over the last blank of the group.
      i += blanks - 1;
    } else if (c == u'\t') {
      flush();
      xml.writeEmptyElement(kText, QStringLiteral("tab"));
    } else if (c == u'\r' || c == u'\n' || c == QChar(1)) {
      // A carriage return with its line feed is one break, not two. AutoFitColumn splits at the
      // same characters, so the two must change together.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      flush();
      xml.writeEmptyElement(kText, QStringLiteral("line-break"));
    } else if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) {
      run += c;
    }
  }
  flush();
}

void writeParagraph(QXmlStreamWriter& xml, const QString& text) {
  xml.writeStartElement(kText, QStringLiteral("p"));
  writeParagraphText(xml, text);
  xml.writeEndElement();
}

// Each filled cell is marked as a string, so a text such as "007" stays as typed instead of being
// taken for a number.
void writeStringCell(QXmlStreamWriter& xml, const QString& text) {
  xml.writeStartElement(kTable, QStringLiteral("table-cell"));
  xml.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
  writeParagraph(xml, text);
  xml.writeEndElement();
}

// The empty result for an unknown value also serves SetColumnAlignment as its validity test. A new
// alignment needs a case here and a place in the style loop of the spreadsheet's ToFlatXml.
QString alignmentName(int alignment) {
  switch (alignment) {
    case CFlatSpreadsheet::kAlignLeft:
      return QStringLiteral("start");
    case CFlatSpreadsheet::kAlignCenter:
      return QStringLiteral("center");
    case CFlatSpreadsheet::kAlignRight:
      return QStringLiteral("end");
    default:
      return {};
  }
}

}  // namespace

// ---- text document -----------------------------------------------------------------------

void CFlatTextDocument::AppendParagraph(const QString& text) { m_blocks.append({text, {}, false}); }

void CFlatTextDocument::AppendTable(const QList<QStringList>& rows) { m_blocks.append({{}, rows, true}); }

QByteArray CFlatTextDocument::ToFlatXml() const {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  beginDocument(xml, QStringLiteral("application/vnd.oasis.opendocument.text"));
  xml.writeStartElement(kOffice, QStringLiteral("body"));
  xml.writeStartElement(kOffice, QStringLiteral("text"));
  int tables = 0;
  for (const Block& block : m_blocks) {
    if (!block.isTable) {
      writeParagraph(xml, block.paragraph);
      continue;
    }
    // The longest row sets the width, and shorter rows are filled up with empty string cells. Rows
    // of 2 and 3 texts give 3 columns, the first row ending in one empty cell.
    qsizetype columns = 0;
    for (const QStringList& row : block.table) columns = std::max(columns, row.size());
    xml.writeStartElement(kTable, QStringLiteral("table"));
    xml.writeAttribute(kTable, QStringLiteral("name"), QStringLiteral("Table%1").arg(++tables));
    xml.writeEmptyElement(kTable, QStringLiteral("table-column"));
    // A table without any cells still declares one column.
    xml.writeAttribute(kTable, QStringLiteral("number-columns-repeated"),
                       QString::number(std::max<qsizetype>(columns, 1)));
    for (const QStringList& row : block.table) {
      xml.writeStartElement(kTable, QStringLiteral("table-row"));
      for (qsizetype c = 0; c < columns; ++c) writeStringCell(xml, c < row.size() ? row[c] : QString());
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();  // text
  xml.writeEndElement();  // body
  xml.writeEndElement();  // document
  xml.writeEndDocument();
  return out;
}

// ---- spreadsheet -------------------------------------------------------------------------

CFlatSpreadsheet::CFlatSpreadsheet(const QString& sheetName) : m_strSheet(sheetName) {}

// Rows and columns count from 1. A second call for the same place replaces the text. An empty text
// is stored too, so it still counts towards RowCount and ColumnCount.
bool CFlatSpreadsheet::SetCell(long row, long column, const QString& text) {
  if (row < 1 || column < 1) return false;
  m_cells[row][column] = text;
  return true;
}

// Looks up with find, so that asking for a cell does not create it. A cell never set and a cell
// set to empty text give the same answer.
QString CFlatSpreadsheet::Cell(long row, long column) const {
  const auto r = m_cells.find(row);
  if (r == m_cells.end()) return {};
  const auto c = r->second.find(column);
  return c == r->second.end() ? QString() : c->second;
}

// False means a bad column number and nothing else. An alignment without a name is ignored: the
// column keeps what it had and the result is true.
bool CFlatSpreadsheet::SetColumnAlignment(long column, int alignment) {
  if (column < 1) return false;
  if (!alignmentName(alignment).isEmpty()) m_alignments[column] = alignment;
  return true;
}

int CFlatSpreadsheet::ColumnAlignment(long column) const {
  const auto it = m_alignments.find(column);
  return it == m_alignments.end() ? 0 : it->second;
}

// Measures the cells as they are now; a later SetCell does not change the width until this is
// called again. The result is in characters: a cell holding "ab", a line break and "cdef" counts
// as 4.
bool CFlatSpreadsheet::AutoFitColumn(long column, int minimumCharacters) {
  if (column < 1) return false;
  qsizetype longest = 0;
  for (const auto& [row, cells] : m_cells) {
    const auto c = cells.find(column);
    if (c == cells.end()) continue;
    // A cell of several lines is as wide as its longest line.
    for (const QString& line : c->second.split(QRegularExpression(QStringLiteral("\r\n|\r|\n|\x01"))))
      longest = std::max(longest, line.size());
  }
  // The minimum is used only when the column holds no text, and is then raised to at least 1. With
  // a longest line of 3 and a minimum of 10 the width is 3.
  m_widths[column] = longest > 0 ? static_cast<int>(longest) : std::max(minimumCharacters, 1);
  return true;
}

int CFlatSpreadsheet::ColumnWidth(long column) const {
  const auto it = m_widths.find(column);
  return it == m_widths.end() ? 0 : it->second;
}

// The highest row number in use, not the number of filled rows: a single cell in row 5 gives 5.
// This relies on the map being ordered by row.
long CFlatSpreadsheet::RowCount() const { return m_cells.empty() ? 0 : m_cells.rbegin()->first; }

long CFlatSpreadsheet::ColumnCount() const {
  long columns = 0;
  for (const auto& [row, cells] : m_cells)
    if (!cells.empty()) columns = std::max(columns, cells.rbegin()->first);
  // A column with just an alignment or a width counts as well, so that ToFlatXml writes its column
  // element.
  for (const auto& [column, value] : m_alignments) columns = std::max(columns, column);
  for (const auto& [column, value] : m_widths) columns = std::max(columns, column);
  return columns;
}

QByteArray CFlatSpreadsheet::ToFlatXml() const {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  beginDocument(xml, QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
  const long columns = ColumnCount();

  // A column style for each column with a width, a cell style for each alignment.
  xml.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
  for (const auto& [column, width] : m_widths) {
    xml.writeStartElement(kStyle, QStringLiteral("style"));
    // The column elements further down refer to this name, so both places must build it alike.
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("co%1").arg(column));
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-column"));
    xml.writeEmptyElement(kStyle, QStringLiteral("table-column-properties"));
    // A tenth of an inch is added to the characters' width: 12 characters give 12 * 0.1 + 0.1,
    // written as "1.30in".
    xml.writeAttribute(kStyle, QStringLiteral("column-width"),
                       QString::number(width * kCharacterWidthInches + 0.1, 'f', 2) + QStringLiteral("in"));
    xml.writeEndElement();
  }
  // These three styles are written whether or not a column uses them, so any alignment in the map
  // finds its style.
  for (int alignment : {kAlignLeft, kAlignCenter, kAlignRight}) {
    xml.writeStartElement(kStyle, QStringLiteral("style"));
    xml.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("ce-") + alignmentName(alignment));
    xml.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("table-cell"));
    xml.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
    xml.writeAttribute(kFo, QStringLiteral("text-align"), alignmentName(alignment));
    xml.writeEndElement();
  }
  xml.writeEndElement();

  xml.writeStartElement(kOffice, QStringLiteral("body"));
  xml.writeStartElement(kOffice, QStringLiteral("spreadsheet"));
  xml.writeStartElement(kTable, QStringLiteral("table"));
  xml.writeAttribute(kTable, QStringLiteral("name"), m_strSheet);
  // An empty sheet still gets one column element.
  for (long column = 1; column <= std::max(columns, 1L); ++column) {
    xml.writeEmptyElement(kTable, QStringLiteral("table-column"));
    if (m_widths.count(column))
      xml.writeAttribute(kTable, QStringLiteral("style-name"), QStringLiteral("co%1").arg(column));
    if (const int alignment = ColumnAlignment(column))
      xml.writeAttribute(kTable, QStringLiteral("default-cell-style-name"),
                         QStringLiteral("ce-") + alignmentName(alignment));
  }
  // Cells carry no position of their own; their order gives it. Gaps must therefore be written
  // out: a lone cell in row 2, column 3 produces a row of three empty cells, then two empty cells
  // and the text.
  for (long row = 1; row <= RowCount(); ++row) {
    xml.writeStartElement(kTable, QStringLiteral("table-row"));
    const auto cells = m_cells.find(row);
    for (long column = 1; column <= columns; ++column) {
      const bool has = cells != m_cells.end() && cells->second.count(column);
      if (has) {
        writeStringCell(xml, cells->second.at(column));
      } else {
        xml.writeEmptyElement(kTable, QStringLiteral("table-cell"));
      }
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();  // table
  xml.writeEndElement();  // spreadsheet
  xml.writeEndElement();  // body
  xml.writeEndElement();  // document
  xml.writeEndDocument();
  return out;
}
