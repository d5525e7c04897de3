#pragma once
// Find across modules (Edit, "Find...", the toolbar's Find, Ctrl+F): one text searched in
// every loaded module, every hit listed with its module, and the chosen hit handed back
// to its module. Each module view searches its own data; the shell only drives the
// search, shows the hits and makes the jump.
#include <QListWidget>
#include <QRect>
#include <QString>
#include <vector>

#include "deskcore/globalfind.h"
#include "platform/ui/dialog.h"
#include "shell/shell_export.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class View;
}

namespace shell {

class CComponentList;

// List 20141: one row per hit, drawn in three columns (the module's menu text, what was
// found, the detail right-aligned), each cut with an ellipsis to its width.
class SHELL_EXPORT CFindResultList : public QListWidget {
 public:
  explicit CFindResultList(QWidget* parent = nullptr);
  ~CFindResultList() override;

  void SetComponentList(const CComponentList* list) { m_pList = list; }
  const CComponentList* componentList() const { return m_pList; }
  void AddResult(const CGlobalFindInfo& hit);
  void ResetContent();
  const CGlobalFindInfo& GetResult(int row) const { return m_results[size_t(row)]; }
  int ResultCount() const { return int(m_results.size()); }

 private:
  const CComponentList* m_pList = nullptr;
  std::vector<CGlobalFindInfo> m_results;
};

// Template 20155 "Find". Short (the search part only) until a search finds something.
class SHELL_EXPORT CGlobalFindDlg : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 20155;
  static constexpr int kResultsId = 20141;
  static constexpr int kFindWhatId = 20142;
  static constexpr int kWholeWordId = 20143;
  static constexpr int kMatchCaseId = 20144;
  static constexpr int kFindId = 20146;
  static constexpr int kGoToId = 20152;
  static constexpr int kCountId = 20153;

  // `lastText`: the text of the last search of this program run, shown at first and
  // replaced by each search.
  CGlobalFindDlg(const CComponentList& components, platform::View* shownView, QString& lastText,
                 QWidget* parent = nullptr);
  ~CGlobalFindDlg() override;

  CFindResultList m_wndResults;
  int m_bMatchCase = 0;
  QString m_strFindWhat;
  int m_bWholeWord = 0;
  // The chosen hit; m_nModule is -1 until one is chosen.
  CGlobalFindInfo m_result;
  QRect m_rcFull;

  bool isShort() const { return m_bShort; }

  // Runs the search with the dialog's text and options (the Find button).
  void OnFind();
  void OnGoTo();

 protected:
  void OnInitDialog() override;
  // Enter: a search while Find is the default button, else the jump to the selected hit.
  void OnOK() override;
  void OnButton(int id) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setDefault(QPushButton* button);
  void updateButtons();
  void searchModule(int index);
  void setShort(bool isShort);

  const CComponentList& m_components;
  platform::View* m_pShownView;
  QString& m_lastText;
  QLineEdit* m_edit = nullptr;
  QCheckBox* m_wholeWord = nullptr;
  QCheckBox* m_matchCase = nullptr;
  QPushButton* m_find = nullptr;
  QPushButton* m_goTo = nullptr;
  QLabel* m_count = nullptr;
  bool m_bShort = true;
};

}  // namespace shell
