/*
 * Builds and runs the modal dialog that picks what the mail sync does and shows the user's mail
 * account settings. The constructor lays out the controls, and OnInitDialog fills them from the
 * user store, offering the setup program first if no mail system is stored. Settings go from the
 * store through readSettings into members and from there through showValues into the labels, so
 * the two are called in that order. The chosen action lives in action_, is shown by setRadios and
 * normally reaches the caller's record in OnOK; only a successful first setup writes to the record
 * earlier.
 */
#include "mailconduit/ui/actiondialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>

#include "deskcore/ui/bitmapbutton.h"
#include "mailconduit/dialogtexts.h"
#include "mailconduit/mailtexts.h"
#include "maildir/scrambler.h"
#include "orvocmn/orvocmn.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/singleinstance.h"
#include "userstore/userstore.h"

namespace mailconduit::ui {

namespace {

constexpr uint32_t kTextBuffer = 256;

// Reads one value of the mail section; a missing value is asked for with an empty default, and the
// zero-filled buffer keeps the result a terminated string.
QString readValue(uint32_t store, uint32_t key) {
  char buffer[kTextBuffer] = {};
  UserStoreReadString(store, mailText(text::kSectionMail).toUtf8().constData(),
                      mailText(key).toUtf8().constData(), buffer, kTextBuffer, "");
  return QString::fromUtf8(buffer);
}

// The default way to run the setup program: it blocks, with no time limit, until the program ends.
// -1 stands for both a failed start and a crash; otherwise the program's own exit code comes back.
int startAndWait(const QString& program, const QStringList& arguments) {
  QProcess process;
  // The child's output goes straight to this process's own channels, so nothing collects here
  // unread while we wait.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(-1)) return -1;
  process.waitForFinished(-1);
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace

// Without a record the dialog starts at action 0 and OnOK stores nothing. The pointer is kept, not
// the contents, so the record must outlive the dialog. An empty starter is replaced by
// startAndWait.
CMailActionDlg::CMailActionDlg(vexlink::SyncPreferenceRecord* record, MailSetupStarter starter,
                               QWidget* parent)
    : platform::Dialog(parent, IDD_MAIL_ACTION),
      action_(record ? record->syncType : 0),
      record_(record),
      starter_(starter ? std::move(starter) : MailSetupStarter(startAndWait)) {
  build();
}

CMailActionDlg::~CMailActionDlg() = default;

void CMailActionDlg::build() {
  setWindowTitle(mailText(dialogtext::kCaption));
  auto* layout = new QVBoxLayout(this);
  auto* actions = new QGridLayout;
  // The row order is relied on elsewhere: setRadios and OnInitDialog pick radios_ and pictures_ by
  // the same indexes.
  const struct {
    int radio, picture;
    uint32_t text;
    unsigned bitmap;
  } rows[3] = {{IDC_SYNC, IDC_SYNC_PICTURE, dialogtext::kSync, 4103},
               {IDC_PC_TO_HH, IDC_PC_TO_HH_PICTURE, dialogtext::kPcToHh, 4102},
               {IDC_DO_NOTHING, IDC_DO_NOTHING_PICTURE, dialogtext::kDoNothing, 4101}};
  for (int i = 0; i < 3; ++i) {
    pictures_[i] = new COrvoBitmapButton(this);
    platform::setControlId(pictures_[i], rows[i].picture);
    pictures_[i]->setFocusPolicy(Qt::NoFocus);
    radios_[i] = new QRadioButton(mailText(rows[i].text), this);
    platform::setControlId(radios_[i], rows[i].radio);
    actions->addWidget(pictures_[i], i, 0);
    actions->addWidget(radios_[i], i, 1);
    // Rows 0, 1 and 2 stand for the actions 0, 3 and 6; setRadios maps them back.
    const int value = i == 0 ? 0 : (i == 1 ? 3 : 6);
    connect(radios_[i], &QRadioButton::clicked, this, [this, value] { setAction(value); });
  }
  actions->setColumnStretch(1, 1);
  layout->addLayout(actions);
  setDefault_ = new QCheckBox(mailText(dialogtext::kSetAsDefault), this);
  platform::setControlId(setDefault_, IDC_SET_DEFAULT);
  // Follows changes made by code too, so the setChecked call in OnInitDialog also sets
  // setAsDefault_.
  connect(setDefault_, &QCheckBox::toggled, this, [this](bool on) { setAsDefault_ = on; });
  layout->addWidget(setDefault_);

  auto* config = new QGroupBox(this);
  auto* grid = new QGridLayout(config);
  auto* heading = new QLabel(mailText(dialogtext::kConfiguration), config);
  platform::setControlId(heading, IDC_CONFIG_LABEL);
  grid->addWidget(heading, 0, 0, 1, 2);
  // Profile and user name share grid row 2 because showValues lets at most one of them be seen.
  // The last entry only marks the slot of the heading, which is created above and is not built by
  // the loop.
  const struct {
    int id;
    uint32_t text;
    int row, column;
  } labels[6] = {{IDC_SYSTEM_LABEL, dialogtext::kMailSystem, 1, 0},
                 {IDC_PROFILE_LABEL, dialogtext::kProfile, 2, 0},
                 {IDC_USER_LABEL, dialogtext::kUserName, 2, 0},
                 {IDC_POSTOFFICE_LABEL, dialogtext::kPostOffice, 3, 0},
                 {IDC_GATEWAY_LABEL, dialogtext::kGateway, 4, 0},
                 {IDC_CONFIG_LABEL, 0, 0, 0}};
  for (int i = 0; i < 5; ++i) {
    labels_[i] = new QLabel(mailText(labels[i].text), config);
    platform::setControlId(labels_[i], labels[i].id);
    grid->addWidget(labels_[i], labels[i].row, labels[i].column);
  }
  // The heading joins the array so that setRadios greys it together with the other labels.
  labels_[5] = heading;
  labels_[1]->hide();  // "Profile:" shows only with a profile
  const int valueIds[4] = {IDC_SYSTEM_VALUE, IDC_ACCOUNT_VALUE, IDC_POSTOFFICE_VALUE, IDC_GATEWAY_VALUE};
  for (int i = 0; i < 4; ++i) {
    values_[i] = new QLabel(config);
    platform::setControlId(values_[i], valueIds[i]);
    // Value i sits in row i + 1, below the heading; values_[1] in row 2 therefore serves both the
    // profile and the user name.
    grid->addWidget(values_[i], i + 1, 1);
  }
  grid->setColumnStretch(1, 1);
  layout->addWidget(config);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(makeButton(mailText(dialogtext::kOk), platform::IDOK, true));
  buttons->addWidget(makeButton(mailText(dialogtext::kCancel), platform::IDCANCEL));
  buttons->addWidget(makeButton(mailText(dialogtext::kHelp), IDHELP));
  buttons->addWidget(makeButton(mailText(dialogtext::kMailSetup), IDC_MAIL_SETUP));
  layout->addLayout(buttons);
}

// The length is bounded by the field's size, so a folder that fills the whole field without a
// terminator is still read correctly. No record gives an empty string.
QString CMailActionDlg::userFolder() const {
  return record_
             ? QString::fromUtf8(record_->folder, qsizetype(strnlen(record_->folder, sizeof record_->folder)))
             : QString();
}

// Everything is cleared before the store is opened, so a failed open leaves blanks instead of the
// previous values. OnInitDialog then takes the empty system_ as "not set up".
void CMailActionDlg::readSettings() {
  password_.clear(), gateway_.clear(), postOffice_.clear(), userAccount_.clear();
  profile_.clear(), system_.clear(), interface_.clear();
  uint32_t store = 0;
  if (UserStoreOpen(userFolder().toUtf8().constData(), &store) != 0) return;
  system_ = readValue(store, text::kKeySystem);
  // Lower-cased so that the "vim32" tests here and in showValues match any spelling, such as
  // "VIM32".
  interface_ = readValue(store, text::kKeyInterface).toLower();
  profile_ = readValue(store, text::kKeyProfile);
  userAccount_ = readValue(store, text::kKeyUserAccount);
  // For other interfaces post office and gateway stay empty, and showValues hides their labels.
  if (interface_.contains(QLatin1String("vim32"))) {
    postOffice_ = readValue(store, text::kKeyPostOffice);
    gateway_ = readValue(store, text::kKeyGateway);
  }
  const maildir::MailPasswordScrambler scrambler(platform::SettingsStore::instance());
  password_ = QString::fromUtf8(scrambler.unscramble(readValue(store, text::kKeyPassword)));
}

// Chooses what the shared second row shows: the user account wins over the profile, and a vim32
// interface shows the account even when it is empty. With profile "A" and account "B" the row
// reads "B" under the user name label.
void CMailActionDlg::showValues() {
  QLabel* profileLabel = labels_[1];
  QLabel* userLabel = labels_[2];
  QLabel* postOfficeLabel = labels_[3];
  QLabel* gatewayLabel = labels_[4];
  profileLabel->setVisible(!profile_.isEmpty());
  if (!profile_.isEmpty()) values_[1]->setText(profile_);
  userLabel->setVisible(!userAccount_.isEmpty());
  if (!userAccount_.isEmpty()) values_[1]->setText(userAccount_);
  // isVisibleTo asks whether the label would show once the dialog does; isVisible would be false
  // here while the dialog itself is still hidden.
  if (userLabel->isVisibleTo(this)) profileLabel->hide();
  const bool vim = interface_.contains(QLatin1String("vim32"));
  if (vim) {
    userLabel->show();
    profileLabel->hide();
    values_[1]->setText(userAccount_);
  }
  postOfficeLabel->setVisible(vim);
  gatewayLabel->setVisible(vim);
  values_[2]->setText(postOffice_);
  values_[3]->setText(gateway_);
  values_[0]->setText(system_);
}

// Shows action_ in the radios and greys the configuration labels unless the action is 0 or 3.
// Values other than 0 and 3 select the third radio, but action_ itself is left unchanged.
void CMailActionDlg::setRadios() {
  for (QRadioButton* r : radios_) {
    // Qt does not let the checked button of an exclusive group be unchecked directly, so
    // exclusivity is lifted while each one is cleared.
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
  }
  // setChecked does not emit clicked, so this does not call back into setAction.
  radios_[action_ == 0 ? 0 : (action_ == 3 ? 1 : 2)]->setChecked(true);
  const bool active = action_ == 0 || action_ == 3;
  for (QLabel* l : labels_) l->setEnabled(active);
  for (QLabel* v : values_) v->setEnabled(active);
}

void CMailActionDlg::setAction(int action) {
  action_ = action;
  setRadios();
}

// The controls are filled before the question is asked, so the dialog has its content behind the
// message box. Declining the setup, or a setup result other than 0, ends the dialog as cancelled.
void CMailActionDlg::OnInitDialog() {
  for (int i = 0; i < 3; ++i) {
    const unsigned bitmap = i == 0 ? 4103 : (i == 1 ? 4102 : 4101);
    pictures_[i]->LoadBitmaps(QStringLiteral("mailconduit"), bitmap, 0, 0, 0);
    pictures_[i]->SizeToContent();
  }
  readSettings();
  showValues();
  setRadios();
  if (system_.isEmpty()) {
    const int answer =
        platform::MessageBox(this, mailText(text::kNotSetUpQuestion), mailText(text::kSetupCaption),
                             platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES) {
      EndDialog(platform::IDCANCEL);
      return;
    }
    if (runMailSetup() != 0) {
      EndDialog(platform::IDCANCEL);
      return;
    }
    // After a successful first setup a record with another action is switched to 0 at once, so
    // this change stays even if the user then cancels. The ticked box makes OnOK store the default
    // scope.
    if (record_ && record_->syncType != 0) {
      record_->syncType = 0;
      setAction(0);
      setDefault_->setChecked(true);
    }
  }
  raise();
  activateWindow();
}

// Looks beside the running application first, then in the folder of the configured VexlinkPath. A
// path "/opt/x/manager" has its last slash at 6, so left(7) keeps "/opt/x/". With no slash the
// bare name is returned, which QProcess looks for in the search path.
QString CMailActionDlg::setupProgram() {
  const QString name = mailText(text::kSetupProgram);
  const QString here = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
  if (QFileInfo(here).isFile()) return here;
  char buffer[261] = {};
  CmnReadSettingString("Core", "VexlinkPath", buffer, sizeof buffer, "");
  const QString manager = QString::fromUtf8(buffer);
  const qsizetype slash = manager.lastIndexOf(QLatin1Char('/'));
  return (slash < 0 ? QString() : manager.left(slash + 1)) + name;
}

// Runs the setup for this user's folder and returns its result, 0 being what OnInitDialog accepts
// as success. If another instance is open it returns -1 right after its own message and starts
// nothing.
int CMailActionDlg::runMailSetup() {
  {
    // The inner block ends the probe's life before the program starts, so this dialog's guard does
    // not last through the setup run.
    platform::SingleInstanceGuard probe(mailText(text::kSetupCaption));
    if (probe.tryAcquire() == platform::SingleInstanceGuard::Result::HeldElsewhere) {
      platform::MessageBox(this, mailText(text::kSetupAlreadyOpen), mailText(text::kSetupCaption),
                           platform::MB_OK | platform::MB_ICONINFORMATION);
      return -1;
    }
  }
  const QString program = setupProgram();
  const int result = starter_(program, {QStringLiteral("/C"), userFolder()});
  if (result == -1) {
    platform::MessageBox(
        this, platform::FormatString(mailText(text::kSetupMissing), {QFileInfo(program).fileName()}),
        mailText(text::kSetupCaption), platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  // Read again whatever the result, since a setup that ended with an error may still have changed
  // the store.
  readSettings();
  showValues();
  if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(platform::IDOK))) {
    ok->setDefault(true);
    ok->setFocus();
  }
  return result;
}

void CMailActionDlg::OnButton(int id) {
  if (id == IDC_MAIL_SETUP) runMailSetup();
  // Help (9): the suite has no help files to open.
}

// Lets a sender have the shown settings refreshed while the dialog is open; the chosen action is
// not touched. A kReloadSettings message with a nonzero lParam goes to the base class like any
// other.
platform::LRESULT CMailActionDlg::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == kReloadSettings && lParam == 0) {
    readSettings();
    showValues();
    return 0;
  }
  return platform::Dialog::OnMessage(msg, wParam, lParam);
}

// The record is filled in before the base class handles OK, so it is complete by the time DoModal
// returns to the caller.
void CMailActionDlg::OnOK() {
  if (record_) {
    record_->scope = setAsDefault_ ? vexlink::kConduitScopeDefault : vexlink::kConduitScopeThisOperation;
    record_->syncType = action_;
  }
  platform::Dialog::OnOK();
}

// The result of DoModal is not passed on; the caller learns the choice from the record alone.
void configureMailConduit(vexlink::SyncPreferenceRecord* record) {
  CMailActionDlg dialog(record);
  dialog.DoModal();
}

}  // namespace mailconduit::ui
