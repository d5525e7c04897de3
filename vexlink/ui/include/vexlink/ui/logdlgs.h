#pragma once
// The log windows: the log viewer (20035) with its user choice, and the plain log text
// dialog (10016). Both show the newest part of a log: a log grows at its end, one
// operation after another, so the part a problem notice points at is the last one.
#include <QString>
#include <cstdint>

#include "deskcore/ui/basedialog.h"
#include "vexlink/vexlink_ui_export.h"

class CUser;
class CUserMgr;
class QComboBox;
class QPlainTextEdit;

namespace vexlink::ui {

// The most characters a log window shows.
constexpr int kLogViewLimit = 32767;

// A text longer than the limit cut to its newest complete lines: the last kLogViewLimit
// characters from the first line start within them (the last characters themselves when
// no line starts there).
VEXLINK_UI_EXPORT QString newestLogText(const QString& text);
// Reads the newest part of a log file (only its tail is read; bytes that are not UTF-8
// show as replacement characters). False when the file cannot be opened.
VEXLINK_UI_EXPORT bool readLogTail(const QString& path, QString* text);
// The log file of a user: Vexlink.Log in the user's folder (empty when the folder is not
// a safe one).
VEXLINK_UI_EXPORT QString userLogPath(const CUserMgr& users, const CUser& user);

// What the two log windows share: the edit 163 in the fixed font, 630 pixels wide.
class VEXLINK_UI_EXPORT CLogTextDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 10016;
  static constexpr int kEditId = 163;
  explicit CLogTextDlg(QWidget* parent = nullptr);
  // Set before the dialog is shown; the newest part is shown.
  void SetLogText(const QString& text) { m_strLog = text; }
  QString ShownText() const;

 protected:
  CLogTextDlg(uint32_t templateId, QWidget* parent, bool withUserChoice);
  void OnInitDialog() override;
  void showLog();
  QString m_strLog;
  QPlainTextEdit* m_edit;
  QComboBox* m_combo = nullptr;
};

class VEXLINK_UI_EXPORT CLogViewDlg : public CLogTextDlg {
 public:
  static constexpr uint32_t kTemplateId = 20035;
  static constexpr int kUserComboId = 10038;
  CLogViewDlg(CUserMgr* users, CUser* user, QWidget* parent = nullptr);
  CUser* User() const { return m_pUser; }

 protected:
  void OnInitDialog() override;

 private:
  void loadLog();
  void userChosen(int index);
  CUser* m_pUser;
  CUserMgr* m_pUserMgr;
};

}  // namespace vexlink::ui
