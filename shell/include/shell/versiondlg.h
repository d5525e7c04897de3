#pragma once
// The version sheet the About box leads to ("More Info..."): the suite's program and
// library files in the desktop's data folder with their descriptions and versions, and
// the credits the About box hides.
//
// Linux files carry no version resources: every program and library of the suite embeds
// one marker text "ORVO-VERSION <a>.<b>.<c>.<d> <description>" (platform/versionmarker.h),
// and the version page reads the first marker in the first few megabytes of a file.
#include <QListWidget>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "deskcore/ui/basedialog.h"
#include "platform/ui/propertysheet.h"
#include "shell/shell_export.h"

namespace shell {

// The suite's own files, in their fixed order (programs, then libraries).
SHELL_EXPORT QStringList SuiteFileNames();

// The version page's line of a file: "<name>\t<description>\t<version>" (the version with
// three parts when the fourth is 0), "<name>\tnot available\t-" for a file without a
// readable marker, "<name>\tnot found\t-" for a missing one.
SHELL_EXPORT QString VersionLine(const QString& directory, const QString& name);

// Template 107: list 20160 (sorted, two tab stops, nothing to select) under the column
// labels "File", "Description" and "Version". The sheet's Cancel reads "Close".
class SHELL_EXPORT CVersionPropPage : public platform::PropertyPage {
 public:
  static constexpr uint32_t kTemplateId = 107;
  static constexpr int kListId = 20160;

  CVersionPropPage(const QString& caption, const QString& directory, QStringList names,
                   QWidget* parent = nullptr);
  ~CVersionPropPage() override;

  QListWidget* list() const { return m_list; }
  QStringList lines() const;

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;

 private:
  QString m_strDirectory;
  QStringList m_names;
  QListWidget* m_list = nullptr;
};

// Caption 20205: the pages "General" (the suite's files) and "Extra" (other libraries and
// programs of the folder), neither Apply nor Help. Without a data folder it has no page.
class SHELL_EXPORT CVersionDlg : public platform::PropertySheet {
 public:
  CVersionDlg(QWidget* parent = nullptr, int selectPage = 0);
  ~CVersionDlg() override;

  // IDCANCEL at once when there is no page to show.
  int DoModal();
};

// Template 20006: the credit lines rising through a 3-D frame over a tiled background,
// until a left click or OK.
class SHELL_EXPORT CCreditsDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 20006;
  static constexpr unsigned kTileBitmap = 20009;
  static constexpr unsigned kLogoBitmap = 20010;

  explicit CCreditsDlg(QWidget* parent = nullptr);
  ~CCreditsDlg() override;

  // Where the credits' top stands now (in the frame's coordinates); the scroll's step.
  int scrollTop() const { return m_nTop; }
  void step();
  bool isScrolling() const { return m_timer.isActive(); }
  // The credit lines, compiled in; a heading begins with "*".
  static QStringList CreditLines();

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void stop();
  void drawCredits();

  QRect m_rcClient;
  QRect m_rcFrame;
  QPixmap m_tile;
  QPixmap m_credits;
  QTimer m_timer;
  int m_nTop = 0;
  bool m_bStop = false;
};

}  // namespace shell
