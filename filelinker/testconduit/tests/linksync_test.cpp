// File links end to end: a link made in the File Link wizard (driven through
// SubConfigOptions, as the manager calls it) for the test link conduit, then Vexlink
// operations of conduit-run with that conduit against a real orvo-handheld over TCP.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWizard>
#include <algorithm>
#include <memory>

#include "conduitreg/registry.h"
#include "conduitrun.h"
#include "filelinker/filelinker.h"
#include "handheld/categories.h"
#include "handheld/device.h"
#include "orvocmn/orvocmn.h"
#include "platform/ui/dialog.h"
#include "rectables/memo.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

namespace {

using conduittest::handheldCommand;

// Control ids of the wizard's pages and the Remove dialog.
constexpr int kCategoryEdit = 1013, kFileEdit = 1045, kModifyRadio = 1058, kRemoveButton = 1009,
              kDeleteAllRadio = 1023;

class LinkSync : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CmnWriteSettingString("Core", "Path", root().toUtf8().constData()), kCmnOk);
    usersfile::UserRecord pat;
    pat.id = 4711;
    pat.name = "Pat";
    pat.folder = "Pat";
    ASSERT_TRUE(QDir().mkpath(memoFolder()));
    ASSERT_TRUE(usersfile::writeUsersFile(root() + "/users.dat", {pat}));
    // The memo application with the link conduit, registered as the README says.
    conduitreg::ConduitEntry memo;
    memo.creator = "memo";
    memo.library = testsupport::builtLibrary("libtestlinkconduit.so");
    memo.directory = "Memo";
    memo.localFile = "MEMO.DAT";
    memo.handheldDbs = "MemoDB";
    memo.priority = 2;
    ASSERT_TRUE(conduitreg::putConduit(memo));
    // The desktop's memos: a memo of its own in Unfiled.
    rectables::CMemoTable table;
    rectables::CMemoRecord note(table);
    ASSERT_EQ(table.AppendBlankRecord(note), 0);
    note.SetMemo("Own note");
    ASSERT_EQ(table.SaveTo(memoFolder() + "/MEMO.DAT"), 0);
    int code = -1;
    handheldCommand(device(), {"create", "--name", "Pat", "--id", "4711", "--clock", "1700000000"}, &code);
    ASSERT_EQ(code, 0);
    handheldCommand(device(), {"db-create", "MemoDB", "--creator", "memo"}, &code);
    ASSERT_EQ(code, 0);
  }

  QString root() const { return env.desktopRoot(); }
  QString memoFolder() const { return root() + "/Pat/Memo"; }
  QString device() const { return env.path("hh"); }
  QString linksPath() const { return memoFolder() + "/Subsc.dat"; }

  // A list file, modified two hours ago.
  QString writeList(const QByteArray& lines) {
    const QString path = env.path("lists/phones.csv");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
    file.close();
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    return path;
  }

  conduittest::RunResult sync() {
    conduittest::Operation op;
    op.device = device();
    op.root = root();
    op.conduits = {{"libtestlinkconduit.so", 0, "Memo", "MEMO.DAT", "MemoDB", "memo"}};
    return conduittest::runOverTcp(op);
  }

  // The handheld's memos, "text|category name", in record order.
  QStringList handheldMemos() {
    auto d = handheld::Device::open(device());
    EXPECT_TRUE(d);
    handheld::Database* db = d ? d->findDatabase("MemoDB") : nullptr;
    if (!db) return {};
    const handheld::CategoryBlock categories = handheld::CategoryBlock::parse(db->appInfo());
    QStringList out;
    for (int i = 0; i < db->entryCount(); ++i) {
      const auto* record = db->recordAt(i);
      if (record->attributes & handheld::recattr::kDeleted) continue;
      const QByteArray text = record->data.left(record->data.indexOf('\0'));
      out << QString::fromLatin1(text) + '|' + QString::fromLatin1(categories.names[record->category]);
    }
    return out;
  }

  // The handheld ids of the memos of that text.
  std::vector<uint32_t> handheldIds(const QStringList& texts) {
    std::vector<uint32_t> ids;
    auto d = handheld::Device::open(device());
    handheld::Database* db = d->findDatabase("MemoDB");
    for (int i = 0; i < db->entryCount(); ++i)
      for (const QString& text : texts)
        if (!(db->recordAt(i)->attributes & handheld::recattr::kDeleted) &&
            db->recordAt(i)->data.startsWith(text.toLatin1() + '\0'))
          ids.push_back(db->recordAt(i)->id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // The link as stored, and its record log.
  std::unique_ptr<CSubInfo> storedLink(std::vector<uint32_t>* logged = nullptr) {
    auto link = std::make_unique<CSubInfo>();
    EXPECT_EQ(SubLoadInfo(linksPath()), 0);
    EXPECT_EQ(SubGetFirstSubscription(link.get(), 1), 0);
    if (logged) {
      logged->clear();
      SubLogLoadRecordList(link.get(), memoFolder() + '/');
      for (uint32_t id : handheldIds({"Ann 555-1234", "Bob 555-9876", "Cleo 555-0000"}))
        if (SubFindInLog(id) >= 0) logged->push_back(id);
      EXPECT_EQ(SubLogGetRecordCount(), int(logged->size()));
    }
    return link;
  }

  testsupport::TestEnvironment env;
};

void click(QWizard* wizard, QWizard::WizardButton which) {
  QTest::mouseClick(wizard->button(which), Qt::LeftButton);
}

}  // namespace

TEST_F(LinkSync, AFileLinkedInTheWizardComesOntoTheHandheldAndFollowsTheFile) {
  const QString list = writeList("Ann 555-1234\r\nBob 555-9876\r\n");
  // The wizard: a new link "Phones" of the memo application to the list; the conduit asks
  // for the field order of the comma-separated file.
  testsupport::onNextModal([&list](QWidget* window) {
    auto* wizard = qobject_cast<QWizard*>(window);
    ASSERT_NE(wizard, nullptr);
    click(wizard, QWizard::NextButton);
    platform::findControl<QLineEdit>(wizard, kCategoryEdit)->setText("Phones");
    platform::findControl<QLineEdit>(wizard, kFileEdit)->setText(list);
    testsupport::onNextModal([](QWidget* fields) { static_cast<platform::Dialog*>(fields)->accept(); });
    click(wizard, QWizard::NextButton);
    ASSERT_EQ(wizard->currentId(), 140);
    click(wizard, QWizard::FinishButton);
  });
  ASSERT_EQ(SubConfigOptions("Pat"), 0);
  std::unique_ptr<CSubInfo> link = storedLink();
  EXPECT_EQ(link->m_strCategory, "Phones");
  EXPECT_EQ(link->m_bForceUpdate, 1);
  EXPECT_EQ(link->m_strFieldMapping, "0,0|1,0");  // text from column 0, private from 1
  {
    // UpdateTables made the category on the desktop.
    rectables::CMemoTable table;
    ASSERT_EQ(table.OpenFrom(memoFolder() + "/MEMO.DAT"), 0);
    rectables::CCategory* category = nullptr;
    EXPECT_EQ(table.GetCategoryManager()->FindName("Phones", category), rectables::CatOK);
  }

  // The first operation brings the file's records into the category on the handheld.
  conduittest::RunResult run = sync();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(handheldMemos(), QStringList({"Own note|Unfiled", "Ann 555-1234|Phones", "Bob 555-9876|Phones"}));
  std::vector<uint32_t> logged;
  link = storedLink(&logged);
  EXPECT_EQ(logged, handheldIds({"Ann 555-1234", "Bob 555-9876"}));
  EXPECT_EQ(link->m_bForceUpdate, 0);
  EXPECT_GT(link->m_timeLastUpdate, platform::currentTime() - 3600);
  // As if that operation had been an hour ago: the file is older still.
  const platform::TimeValue firstUpdate = link->m_timeLastUpdate - 3600;
  link->m_timeLastUpdate = firstUpdate;
  ASSERT_EQ(SubUpdateInfo(0, link.get()), 0);
  ASSERT_EQ(SubSaveInfo(linksPath()), 0);

  // The file unchanged: nothing comes in again.
  run = sync();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(handheldMemos(), QStringList({"Own note|Unfiled", "Ann 555-1234|Phones", "Bob 555-9876|Phones"}));
  EXPECT_EQ(storedLink()->m_timeLastUpdate, firstUpdate);

  // The file changed: its new records replace the old ones.
  QFile::remove(list);
  QFile changed(list);
  ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
  changed.write("Bob 555-9876\r\nCleo 555-0000\r\n");
  changed.close();
  run = sync();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(handheldMemos(),
            QStringList({"Own note|Unfiled", "Bob 555-9876|Phones", "Cleo 555-0000|Phones"}));
  link = storedLink(&logged);
  EXPECT_EQ(logged, handheldIds({"Bob 555-9876", "Cleo 555-0000"}));
  EXPECT_GT(link->m_timeLastUpdate, firstUpdate);
  EXPECT_GE(link->m_timeLastUpdate, QFileInfo(list).lastModified().toSecsSinceEpoch());
  EXPECT_EQ(link->m_bForceUpdate, 0);
  QFile vexlinkLog(root() + "/Pat/Vexlink.Log");
  ASSERT_TRUE(vexlinkLog.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(vexlinkLog.readAll()).count("came into the category Phones"), 2);

  // The link removed in the wizard with its category and records: gone from the handheld
  // at the next operation.
  testsupport::onNextModal([](QWidget* window) {
    auto* wizard = qobject_cast<QWizard*>(window);
    ASSERT_NE(wizard, nullptr);
    platform::findControl<QRadioButton>(wizard, kModifyRadio)->setChecked(true);
    click(wizard, QWizard::NextButton);
    testsupport::onNextModal([](QWidget* remove) {
      platform::findControl<QRadioButton>(remove, kDeleteAllRadio)->setChecked(true);
      static_cast<platform::Dialog*>(remove)->accept();
    });
    testsupport::MessageBoxScript boxes;
    boxes.expect("Are you sure you want to remove the link?", platform::IDYES);
    QTest::mouseClick(platform::findControl<QAbstractButton>(wizard, kRemoveButton), Qt::LeftButton);
    click(wizard, QWizard::FinishButton);
  });
  ASSERT_EQ(SubConfigOptions("Pat"), 0);
  EXPECT_FALSE(QFile::exists(linksPath()));  // its only link went
  run = sync();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(handheldMemos(), QStringList({"Own note|Unfiled"}));
  auto d = handheld::Device::open(device());
  ASSERT_TRUE(d);
  EXPECT_EQ(handheld::CategoryBlock::parse(d->findDatabase("MemoDB")->appInfo()).indexOf("Phones"), -1);
}

TEST_F(LinkSync, AFileTheImportRefusesLeavesTheLinkDueAndSaysWhy) {
  // A link whose file is no text at all.
  const QString list = env.path("lists/broken.csv");
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("Ann\0\xff\xfe\0", 8));
  file.close();
  CSubInfo link;
  link.m_strCategory = "Phones";
  link.m_strOldCategory = "Phones";
  link.m_strFilePath = list;
  link.m_bDisabled = 0;
  link.m_bForceUpdate = 1;
  SubLoadInfo(env.path("none"));
  SubAppendInfo(&link);
  ASSERT_EQ(SubSaveInfo(linksPath()), 0);

  const conduittest::RunResult run = sync();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(handheldMemos(), QStringList({"Own note|Unfiled"}));
  EXPECT_EQ(storedLink()->m_bForceUpdate, 1);
  QFile vexlinkLog(root() + "/Pat/Vexlink.Log");
  ASSERT_TRUE(vexlinkLog.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(vexlinkLog.readAll());
  EXPECT_TRUE(text.contains(list + " was not brought into the category Phones")) << text.toStdString();
}
