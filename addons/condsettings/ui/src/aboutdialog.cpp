/*
 * Builds a small box with the program's icon, name and rights notice; the widgets are made in
 * OnInitDialog, not in the constructor, and have the dialog as their Qt parent.
 */
#include "aboutdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "appicon.h"
#include "condsettings/strings.h"
#include "platform/messagebox.h"

namespace condsettings {

AboutDialog::AboutDialog(QWidget* parent) : CBaseDialog(100, parent, 0, 0) {}

void AboutDialog::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  setWindowTitle(text(IDS_ABOUT_CAPTION));
  auto* grid = new QGridLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(appIcon().pixmap(32, 32));
  // The icon spans both text rows, so the two labels stack beside it.
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(new QLabel(text(IDS_ABOUT_NAME), this), 0, 1);
  grid->addWidget(new QLabel(text(IDS_ABOUT_RIGHTS), this), 1, 1);
  grid->addWidget(makeButton(text(IDS_OK), platform::IDOK, true), 0, 2, Qt::AlignTop);
}

}  // namespace condsettings
