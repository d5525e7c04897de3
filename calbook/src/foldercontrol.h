#pragma once
// The folder that frames the calendar view (control 6014, window class "FolderControl"):
// a raised body with a strip of tabs along one side. The view puts the tabs "&Day",
// "&Week" and "&Month" on the right and places the pane of the selected tab inside the
// body. The control draws, hit-tests and reports: choosing a tab posts 0x1D63 with the
// tab's id to the parent, a double click on a tab also posts 0x1D65 (each after its
// typed signal).
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "calbookpane.h"
#include "deskcore/rect.h"

class CFolderControl;

// One tab: its id, text and rectangle; the tabs on the left or right carry their text
// rendered once, turned a quarter (rebuilt when the colours change).
class CFolderTab {
 public:
  // A tab of the owner: the side and font must be set first, as the turned text is made
  // here. The owner lists the tab (CFolderControl::AddTab).
  CFolderTab(CFolderControl* owner, int id, const QString& text);
  virtual ~CFolderTab();

  virtual void Draw(QPainter& painter);
  // Grows (selected) or shrinks the rectangle by 2 pixels on its three outer sides.
  void SetSelected(bool selected);
  void BuildRotatedText();

  int Id() const { return m_nId; }
  const QString& Text() const { return m_strText; }
  bool IsSelected() const { return m_bSelected != 0; }
  const CRect& Rect() const { return m_rect; }
  void SetRect(const CRect& rect) { m_rect = rect; }
  const QPixmap& RotatedText() const { return m_bitmap; }

 private:
  void DrawRight(QPainter& p, bool beforeSelected, bool last);
  void DrawLeft(QPainter& p, bool afterSelected);
  void DrawTop(QPainter& p);
  void DrawBottom(QPainter& p, bool beforeSelected);
  void DrawPlainText(QPainter& p);

  CFolderControl* m_pOwner;
  int m_nId;
  CRect m_rect;
  QString m_strText;
  int m_bSelected = 0;
  QPixmap m_bitmap;
};

class CFolderControl : public QWidget, public CalbookFolder {
  Q_OBJECT
 public:
  // Sides of the tab strip.
  static constexpr int kLeft = 1;
  static constexpr int kRight = 2;
  static constexpr int kTop = 4;
  static constexpr int kBottom = 8;

  explicit CFolderControl(QWidget* parent);
  ~CFolderControl() override;

  // Registers the window class "FolderControl"; true when it is registered afterwards.
  static bool RegisterThisClass();

  // A font from its height (negative: character height), weight and face; the tab
  // thickness becomes the height of "X" by 4/3. 0 when no font could be made. The tabs
  // are not laid out again.
  int SetTabFont(int height, int width, int weight, const QString& face) override;
  // Lists the tab and lays the tabs out. 1.
  int AddTab(std::unique_ptr<CFolderTab> tab);
  // Selects the tab (null: the first one); nothing when it is selected already.
  void SelectTab(CFolderTab* tab);
  void SelectTabById(int id);
  CFolderTab* GetSelectedTab() const;
  // Fits the control to the parent's new client size and lays the tabs out again.
  void Resize(int type, int cx, int cy) override;

  // What the view uses (calbookpane.h).
  QWidget* FolderWidget() override { return this; }
  int IsSetUp() const override { return m_tabs.empty() ? 0 : 1; }
  void SetTabLayout(int side) override { m_nSide = side; }
  void AddTab(int id, const QString& text) override;
  int SelectedTab() const override;
  void SelectPane(int id) override { SelectTabById(id); }
  CRect PaneRect() const override { return m_rectBody; }

  int Side() const { return m_nSide; }
  int Thickness() const { return m_nThickness; }
  const CRect& Body() const { return m_rectBody; }
  const std::optional<QFont>& TabFont() const { return m_font; }
  const std::vector<std::unique_ptr<CFolderTab>>& Tabs() const { return m_tabs; }
  // The tab whose rectangle holds the point, or null.
  CFolderTab* TabAt(QPoint point) const;
  // The tab just before or after one in list order (null at the ends).
  CFolderTab* Neighbour(const CFolderTab* tab, int step) const;

 signals:
  // A tab became the selected one (0x1D63 follows to the parent); a tab was double
  // clicked (0x1D65 follows).
  void tabSelected(int id);
  void tabDoubleClicked(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Layout();
  void PostToParent(uint32_t msg, int wParam);

  std::vector<std::unique_ptr<CFolderTab>> m_tabs;
  int m_nSide = kTop;
  int m_nThickness = 0;
  CRect m_rectBody;
  std::optional<QFont> m_font;
};
