#pragma once
// Records handed over to a word processor or a spreadsheet become OpenDocument files in
// their flat (single XML file) form: a text document (.fodt) of paragraphs and tables,
// and a spreadsheet (.fods) of one sheet whose cells, column alignment and column
// widths are set one by one, the way the data transfer filled a sheet before.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>

#include "deskcore/deskcore_core_export.h"

class DESKCORE_CORE_EXPORT CFlatTextDocument {
 public:
  // A paragraph; a tab is a tab stop, a line break (CR LF, CR, LF or the character 1 that
  // table texts carry) a line break within it.
  void AppendParagraph(const QString& text);
  // A table, one row per entry, one cell per text.
  void AppendTable(const QList<QStringList>& rows);
  bool IsEmpty() const { return m_blocks.isEmpty(); }

  QByteArray ToFlatXml() const;

 private:
  struct Block {
    QString paragraph;
    QList<QStringList> table;
    bool isTable = false;
  };
  QList<Block> m_blocks;
};

class DESKCORE_CORE_EXPORT CFlatSpreadsheet {
 public:
  // Horizontal alignments of a column, by the numbers the spreadsheet's automation used.
  static constexpr int kAlignLeft = -4131;
  static constexpr int kAlignCenter = -4108;
  static constexpr int kAlignRight = -4152;

  explicit CFlatSpreadsheet(const QString& sheetName = QStringLiteral("Sheet1"));

  // Rows and columns count from 1. False for a row or column below 1.
  bool SetCell(long row, long column, const QString& text);
  QString Cell(long row, long column) const;
  // One of the three alignments (any other value leaves the column's own).
  bool SetColumnAlignment(long column, int alignment);
  int ColumnAlignment(long column) const;
  // A column as wide as its longest text, at least `minimumCharacters` wide when empty.
  bool AutoFitColumn(long column, int minimumCharacters);
  // The column's width in characters; 0 while it has the sheet's default width.
  int ColumnWidth(long column) const;
  long RowCount() const;
  long ColumnCount() const;

  QByteArray ToFlatXml() const;

 private:
  QString m_strSheet;
  std::map<long, std::map<long, QString>> m_cells;  // by row, then column
  std::map<long, int> m_alignments;
  std::map<long, int> m_widths;
};
