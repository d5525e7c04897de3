#pragma once
// The directory chooser ("Choose Directory"): after OK, GetPathName gives the chosen
// folder without a trailing separator ("/" for the root). The second constructor is a
// plain file dialog, passed through unchanged.
#include <QFileDialog>
#include <QString>

#include "deskcore/deskcore_ui_export.h"

class DESKCORE_UI_EXPORT CDirDlg : public QFileDialog {
 public:
  static constexpr uint32_t kTemplateId = 379;

  CDirDlg(QWidget* parent, const QString& title = QString(), unsigned flags = 0);
  // open non-zero: an open dialog, else a save dialog; the filter is the window system's
  // form ("Text (*.txt)|*.txt|...") or Qt's.
  CDirDlg(int open, const QString& defaultExtension, const QString& fileName, unsigned flags,
          const QString& filter, QWidget* parent);
  ~CDirDlg() override;

  // IDOK (1) or IDCANCEL (2).
  int DoModal();
  QString GetPathName() const { return m_strPath; }
  unsigned Flags() const { return m_nFlags; }

 private:
  bool m_bDirectory = false;
  unsigned m_nFlags = 0;
  QString m_strPath;
};
