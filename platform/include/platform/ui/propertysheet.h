#pragma once
// Property sheets: a dialog of tabbed pages with OK, Cancel and Apply.
//  - A page is set up (OnInitDialog) the first time it is shown; OnSetActive comes each
//    time it becomes the current page.
//  - Leaving a page asks it (OnKillActive); a page that refuses (its fields are not
//    valid) stays current.
//  - OK and Apply ask the current page to be left, then call OnApply on every page that
//    was shown, in order; a page that refuses becomes current and the sheet stays open.
//    Apply then turns itself off until a page is modified again; OK closes with IDOK.
//  - Cancel asks the current page (OnQueryCancel), then calls OnCancel on every page
//    that was shown and closes with IDCANCEL.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/platform_ui_export.h"

class QDialogButtonBox;
class QTabWidget;

namespace platform {

inline constexpr int ID_APPLY_NOW = 0x3021;

class PropertySheet;

class PLATFORM_UI_EXPORT PropertyPage : public QWidget, public MessageTarget {
 public:
  explicit PropertyPage(const QString& caption, uint32_t templateId = 0, QWidget* parent = nullptr);
  ~PropertyPage() override;

  QString caption() const { return caption_; }
  uint32_t templateId() const { return templateId_; }
  PropertySheet* sheet() const { return sheet_; }
  bool wasShown() const { return initialised_; }

  // Marks the page as changed, which turns Apply on.
  void SetModified(bool changed = true);
  bool isModified() const { return modified_; }

  QWidget* GetDlgItem(int id) const { return findControl(this, id); }
  template <typename T>
  T* item(int id) const {
    return findControl<T>(this, id);
  }

  virtual void OnInitDialog();
  virtual bool OnSetActive();   // false: the page is not made current
  virtual bool OnKillActive();  // false: the page stays current
  virtual bool OnApply();       // the base calls OnOK and agrees
  virtual void OnOK();
  virtual bool OnQueryCancel();
  virtual void OnCancel();

 private:
  friend class PropertySheet;
  void initOnce();

  QString caption_;
  uint32_t templateId_;
  PropertySheet* sheet_ = nullptr;
  bool initialised_ = false;
  bool modified_ = false;
};

class PLATFORM_UI_EXPORT PropertySheet : public Dialog {
 public:
  explicit PropertySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
  ~PropertySheet() override;

  // The sheet takes the page (it is deleted with the sheet).
  void AddPage(PropertyPage* page);
  int GetPageCount() const { return int(pages_.size()); }
  PropertyPage* GetPage(int index) const;
  int GetPageIndex(const PropertyPage* page) const;
  PropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Makes a page current (the current one must agree to be left). False when refused.
  bool SetActivePage(int index);
  bool SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

  // The OK, Cancel and Apply buttons by their ids (IDOK, IDCANCEL, ID_APPLY_NOW).
  QPushButton* button(int id) const;
  // Hides Apply for sheets that have none.
  void setApplyButtonShown(bool shown);
  QTabWidget* tabWidget() const { return tabs_; }

  // What the Apply button does; false when a page refused.
  bool Apply();

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnButton(int id) override;

 private:
  friend class PropertyPage;
  void pageModified();
  void currentChanged(int index);
  bool applyAll();

  std::vector<PropertyPage*> pages_;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  int selectPage_ = 0;
  int current_ = -1;
  bool switching_ = false;
};

}  // namespace platform
