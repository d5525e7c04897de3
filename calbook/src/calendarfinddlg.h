#pragma once
// "Zizu Vore Find" (template 5305): the shared find dialog with a "&More >>>" button that
// unfolds a lower part showing the event found last (its time line, description and
// note). The dialog does not search: the view searches on each Find Next and feeds the
// dialog the event. It opens collapsed every time; its Help button shows.
#include <QRect>

#include "calbookdialogs.h"
#include "deskcore/ui/findreplacedlg.h"
#include "platform/localtime.h"

class COrvoEdit;
class QLabel;
class QPushButton;

class CCalendarFindDlg : public COrvoFindReplaceDlg, public calbook::CalbookFindDialog {
  Q_OBJECT
 public:
  static constexpr uint32_t kTemplateId = 5305;
  static constexpr int kDescriptionId = 6643;
  static constexpr int kNoteId = 6011;
  static constexpr int kEventLineId = 6657;
  static constexpr int kMoreLessId = 6656;

  CCalendarFindDlg();
  ~CCalendarFindDlg() override;

  // The find flags gain FR_SHOWHELP again after the shared dialog's Create took it out.
  bool Create(bool findOnly, const QString& findWhat, const QString& replaceWith, unsigned flags,
              QWidget* parent);

  // What the view shows in the lower part.
  QWidget* Window() override { return this; }
  void SetDescription(const QString& text) override;
  void SetNote(const QString& text) override;
  // (start, end) for a timed event, (-1, its date) for an untimed one, (-1, -1) for none.
  void SetEventTime(platform::TimeValue start, platform::TimeValue second) override;
  // The not-found text, shown by the not-found command posted to the dialog.
  void ShowNotFound(const QString& text) override;
  void OnMoreLess();

  int IsExpanded() const { return m_bExpanded; }
  QSize FullSize() const { return m_sizeFull; }
  QSize CollapsedSize() const { return m_sizeCollapsed; }

 protected:
  void OnButton(int id) override;

 private:
  void ShowSize(bool expanded);

  QWidget* m_pLower = nullptr;
  QLabel* m_pEventLine = nullptr;
  COrvoEdit* m_pDescription = nullptr;
  COrvoEdit* m_pNote = nullptr;
  QPushButton* m_pMoreLess = nullptr;
  QSize m_sizeFull;
  QSize m_sizeCollapsed;
  int m_bExpanded = 0;
};
