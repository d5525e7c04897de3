// The install conduit through conduit-run against a real orvo-handheld over TCP: the
// folder's mode, the file filter, images kept and logged, a failure that stops the walk,
// names made free on the handheld, the restart, and the install queue before and after.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "conduitrun.h"
#include "handheld/device.h"
#include "hdbimage/image.h"
#include "imagecheck.h"
#include "instqueue/instqueue.h"
#include "orvocmn/orvocmn.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

namespace conduittest {
namespace {

using handheld::fourCC;

// The handheld's clock. The images below are built with dates of 1, so a date of kNow in a file
// shows that it was written again from the handheld.
constexpr quint32 kNow = 1700000000;

// An image with two records that differ in attributes, category and id, so that a test can tell
// whether each value arrived. The array reference of five chars accepts only literals of four
// characters and their terminator.
hdbimage::Image recordImage(const QByteArray& name, const char (&creator)[5], quint16 attributes = 0) {
  hdbimage::Image img;
  img.name = name;
  img.attributes = attributes;
  img.version = 2;
  img.created = 1;
  img.modified = 1;
  img.type = fourCC("DATA");
  img.creator = fourCC(creator);
  img.appInfo = QByteArray(274, '\0');
  img.records.append({0x40, 1, 0x00AB01, name + " first"});
  img.records.append({0x00, 0, 0x00AB02, name + " second"});
  return img;
}

hdbimage::Image appImage(const QByteArray& name, const char (&creator)[5], const char (&type)[5],
                         quint16 attributes = 0) {
  hdbimage::Image img;
  img.name = name;
  // Attribute 0x0001 goes with an image that holds resources instead of records; the caller's
  // attributes are added to it.
  img.attributes = quint16(attributes | 0x0001);
  img.version = 1;
  img.created = 1;
  img.modified = 1;
  img.type = fourCC(type);
  img.creator = fourCC(creator);
  img.resources.append({fourCC("code"), 1, "code of " + name});
  return img;
}

QByteArray bytesOf(const hdbimage::Image& img) {
  QByteArray b;
  EXPECT_TRUE(hdbimage::encode(img, &b));
  return b;
}

// A file that cannot be opened reads as empty, so a log not yet written is simply an empty text.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class InstallProcess : public ::testing::Test {
 protected:
  // The queue functions are given a user's name and no folder, so the root setting and the users
  // file are written before a test queues anything. Office is there for the profile's install.
  void SetUp() override {
    QDir().mkpath(root() + "/Pat");
    ASSERT_EQ(CmnWriteSettingString("Core", "Path", root().toUtf8().constData()), kCmnOk);
    usersfile::UserRecord pat;
    pat.id = 300;
    pat.name = "Pat";
    pat.folder = "Pat";
    usersfile::UserRecord office;
    office.id = 3;
    office.name = "Office";
    office.folder = "Office";
    ASSERT_TRUE(usersfile::writeUsersFile(root() + "/users.dat", {pat, office}));
    makeDevice();
  }

  // Starts from an empty folder each time, so a test can call it again to get a handheld without
  // the databases and session state of an earlier run.
  void makeDevice() {
    QDir(device()).removeRecursively();
    auto d = handheld::Device::create(device(), patsHandheld(kNow));
    ASSERT_TRUE(d);
    const auto make = [&](const QByteArray& name, const char(&creator)[5], const char(&type)[5], bool rom) {
      handheld::DatabaseInfo info;
      info.name = name;
      info.type = fourCC(type);
      info.creator = fourCC(creator);
      info.inRom = rom;
      ASSERT_TRUE(d->createDatabase(info)) << name.constData();
    };
    // These names are what the images meet: one in ROM, one whose type differs from an incoming
    // image's, a pair that differs only by a trailing space, and one of 31 characters, which
    // leaves no room to append.
    make("System Lib", "psys", "libr", true);
    make("Macro", "graf", "macr", false);
    make("A", "aaaa", "DATA", false);
    make("A ", "aaaa", "DATA", false);
    make(QByteArray(31, 'L'), "llll", "DATA", false);
    ASSERT_TRUE(d->save());
  }

  // Puts an image in the user's Install folder the way the install tools do.
  void queue(const QString& fileName, const QByteArray& bytes) {
    const QString staged = env.path("staged/" + fileName);
    QFile f(staged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closed first, so that the buffered bytes are in the file when it is queued.
    f.close();
    ASSERT_EQ(InstQQueueFile("Pat", QFile::encodeName(staged).constData()), 0) << fileName.toStdString();
  }
  // Writes straight below the root without telling the queue, for subfolders, names outside the
  // filter, empty files and folders other than Install. The file is closed when the function
  // returns.
  void put(const QString& relative, const QByteArray& bytes) {
    const QString path = root() + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  RunResult install(const QString& folder = "Install", int type = 4, const QString& user = "Pat") {
    Operation op;
    op.device = device();
    op.root = root();
    op.user = user;
    op.conduits = {{"libinstconduit.so", type, folder, "NONE", "", ""}};
    return runOverTcp(op);
  }

  // Folders are listed too, so an exact comparison also shows whether a subfolder was left behind.
  QStringList filesIn(const QString& relative) const {
    return QDir(root() + "/" + relative)
        .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  // The whole log, with the lines of earlier runs; a test that needs one run's text alone has to
  // remove the file before that run.
  QString log(const QString& user = "Pat") const {
    return QString::fromUtf8(fileBytes(root() + "/" + user + "/Vexlink.Log"));
  }
  QString device() const { return env.path("hh"); }
  QString root() const { return env.path("root"); }

  testsupport::TestEnvironment env;
};

TEST_F(InstallProcess, InstallFolderFilterAndQueue) {
  const hdbimage::Image clock = appImage("Clock", "Clok", "appl");
  const hdbimage::Image notes = recordImage("Notes", "note");
  const hdbimage::Image deep = recordImage("Deep", "deep");
  queue("Clock.hrc", bytesOf(clock));
  queue("Notes.HDB", bytesOf(notes));
  put("Pat/Install/more/Deep.hdb", bytesOf(deep));
  // Names that only resemble the filter's.
  const QByteArray other = bytesOf(recordImage("Other", "othr"));
  // Each of these holds a valid image, so only its name can keep it from being installed.
  for (const char* name : {"readme.txt", "x.hrc.bak", "notes.hrcx", "x.hr"})
    put(QString("Pat/Install/") + name, other);
  // Checked before the run, so that the zero afterwards is known to come from the sync.
  EXPECT_GT(InstQFilesWaiting("Pat", 1), 0);

  const RunResult run = install();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString() << log().toStdString();
  // The subfolder "more" is missing from the list: it went once its only image was installed.
  EXPECT_EQ(filesIn("Pat/Install"), QStringList({"notes.hrcx", "readme.txt", "x.hr", "x.hrc.bak"}));
  EXPECT_EQ(InstQFilesWaiting("Pat", 1), 0);
  auto d = handheld::Device::open(device());
  ASSERT_TRUE(d->findDatabase("Clock") && d->findDatabase("Notes") && d->findDatabase("Deep"));
  EXPECT_FALSE(d->findDatabase("Other"));
  const QString install = root() + "/Pat/Install/";
  const QString log = this->log();
  for (const QString& file : {install + "Clock.hrc", install + "Notes.HDB", install + "more/Deep.hdb"})
    EXPECT_TRUE(log.contains("   - Installed file: " + file)) << log.toStdString();
  // "x.hr" also covers x.hrc.bak, which begins with it, and does not occur in Clock.hrc. The file
  // notes.hrcx is covered by the folder listing above.
  EXPECT_FALSE(log.contains("readme.txt") || log.contains("x.hr"));
  EXPECT_TRUE(log.contains("OK Install"));
  EXPECT_FALSE(d->session().rebootRequested);

  // The application's creator has a capital letter: it is backed up, and its image waits
  // in Temp007 with the handheld's dates.
  const QString copy = root() + "/Pat/Backup/Temp007/Clock.HRC";
  expectImageOf(copy, *d->findDatabase("Clock"));
  hdbimage::Header h;
  ASSERT_TRUE(hdbimage::readHeader(copy, &h));
  // expectImageOf leaves this attribute out of its comparison, so it is checked here.
  EXPECT_EQ(h.attributes & 0x0008, 0x0008);
  EXPECT_EQ(h.created, kNow);
  EXPECT_FALSE(QFileInfo::exists(root() + "/Pat/Backup/Temp007/Notes.HDB"));
  // The records went with their ids, attributes and categories.
  const handheld::Database* n = d->findDatabase("Notes");
  ASSERT_EQ(n->entryCount(), 2);
  EXPECT_EQ(n->recordAt(0)->id, 0x00AB01u);
  EXPECT_EQ(n->recordAt(0)->attributes, 0x40);
  EXPECT_EQ(n->recordAt(0)->category, 1);
  EXPECT_EQ(n->appInfo(), notes.appInfo);
}

// Images that are refused one by one stay in the folder while the walk goes on, whereas an
// unreadable file ends it. The two outcomes have different results, 0x400B and -1.
TEST_F(InstallProcess, ImagesKeptAndLogged) {
  hdbimage::Image noCreator = recordImage("NoCreator", "none");
  noCreator.creator = 0;
  queue("a.hdb", bytesOf(noCreator));
  queue("b.hdb", bytesOf(recordImage("System Lib", "psys")));  // a ROM database's name
  queue("c.hdb", bytesOf(recordImage("Good", "good")));
  RunResult run = install();
  // The run reports a failure although c.hdb was installed: the refusals of a.hdb and b.hdb decide
  // the result.
  EXPECT_EQ(run.resultOf("libinstconduit.so"), 0x400B) << run.output.toStdString();
  EXPECT_EQ(filesIn("Pat/Install"), QStringList({"a.hdb", "b.hdb"}));
  const QString folder = root() + "/Pat/Install/";
  QString text = log();
  EXPECT_TRUE(text.contains("   - Install failed: " + folder + "a.hdb\n     the image has no creator\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("   - Already exists: " + folder + "b.hdb")) << text.toStdString();
  EXPECT_TRUE(text.contains("   - Installed file: " + folder + "c.hdb"));
  EXPECT_TRUE(text.contains("FAILED Install"));
  EXPECT_GT(InstQFilesWaiting("Pat", 1), 0);
  {
    auto d = handheld::Device::open(device());
    EXPECT_TRUE(d->findDatabase("Good"));
    EXPECT_TRUE(d->findDatabase("System Lib")->isInRom());
  }

  // An empty file fails and stops the walk: the files after it wait for the next time.
  QDir(root() + "/Pat/Install").removeRecursively();
  // The log is read whole, and the first run's lines name b.hdb, which would fail the check below
  // that the walk never reached it.
  QFile::remove(root() + "/Pat/Vexlink.Log");
  // The empty file's name sorts before b.hdb, so the walk meets it first and b.hdb shows whether
  // it stopped.
  put("Pat/Install/a.hdb", QByteArray());
  queue("b.hdb", bytesOf(recordImage("Later", "ltr1")));
  run = install();
  EXPECT_EQ(run.resultOf("libinstconduit.so"), -1) << run.output.toStdString();
  EXPECT_EQ(filesIn("Pat/Install"), QStringList({"a.hdb", "b.hdb"}));
  text = log();
  EXPECT_TRUE(text.contains("   - Install failed: " + folder + "a.hdb\n     The file is empty.\n"))
      << text.toStdString();
  EXPECT_FALSE(text.contains("b.hdb"));
  EXPECT_FALSE(handheld::Device::open(device())->findDatabase("Later"));
  EXPECT_GT(InstQFilesWaiting("Pat", 1), 0);
}

TEST_F(InstallProcess, ModesByFolder) {
  // Left in the Install folder while other folders are installed, so that the waiting count shows
  // which runs tell the queue.
  queue("waiting.hdb", bytesOf(recordImage("Waiting", "wait")));
  // Any other folder: the images stay, written back with the handheld's dates; a folder
  // of a system restore shows as "Restore".
  const hdbimage::Image restored = recordImage("Restored", "RstR");
  put("Pat/SystemRestore/Restored.HDB", bytesOf(restored));
  RunResult run = install("SystemRestore");
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  auto d = handheld::Device::open(device());
  expectImageOf(root() + "/Pat/SystemRestore/Restored.HDB", *d->findDatabase("Restored"));
  // The creator RstR has capital letters, which in the Install folder would put a copy in Temp007;
  // here the folder's mode prevents it.
  EXPECT_FALSE(QFileInfo::exists(root() + "/Pat/Backup/Temp007/Restored.HDB"));
  EXPECT_TRUE(log().contains("OK Restore"));
  EXPECT_GT(InstQFilesWaiting("Pat", 1), 0);

  // A FlashBackup folder: installed images go, the backup folder's existing copy is
  // brought up to date, and the queue is told the user's files are done.
  put("Pat/FlashBackup/Flash.HDB", bytesOf(recordImage("Flash", "FlsH")));
  put("Pat/FlashBackup/Other.HDB", bytesOf(recordImage("Other", "OthR")));
  // Only Flash has a copy in Backup beforehand. Other has a creator with capitals as well but gets
  // no copy, so the run updates copies and does not add them.
  put("Pat/Backup/Flash.HDB", bytesOf(recordImage("Flash", "FlsH")));
  run = install("FlashBackup");
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(filesIn("Pat/FlashBackup").isEmpty());
  d = handheld::Device::open(device());
  expectImageOf(root() + "/Pat/Backup/Flash.HDB", *d->findDatabase("Flash"));
  EXPECT_FALSE(QFileInfo::exists(root() + "/Pat/Backup/Other.HDB"));
  EXPECT_EQ(InstQFilesWaiting("Pat", 1), 0);

  // A profile's install (type 7): the files stay as they are; nothing is told.
  const QByteArray profileImage = bytesOf(recordImage("Shared", "ShrD"));
  put("Office/Install/Shared.HDB", profileImage);
  run = install("Install", 7, "Office");
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  // Compared byte for byte: dates written back from the handheld would already make a difference,
  // since the image was built with dates of 1.
  EXPECT_EQ(fileBytes(root() + "/Office/Install/Shared.HDB"), profileImage);
  EXPECT_TRUE(handheld::Device::open(device())->findDatabase("Shared"));
}

TEST_F(InstallProcess, NamesMadeFreeOnTheHandheld) {
  // This image has type DATA while the handheld's Macro has type macr. It replaces that database,
  // and the next image then finds the name taken.
  queue("1.hdb", bytesOf(recordImage("Macro", "graf")));
  hdbimage::Image macro = recordImage("Macro", "graf");
  macro.type = fourCC("macr");
  queue("2.hdb", bytesOf(macro));                             // "Macro" is taken: "Macro "
  queue("3.hdb", bytesOf(recordImage("A", "aaaa", 0x0010)));  // "A" and "A " are taken
  // A name already at 31 characters cannot grow, so its last one gives way: 31 times L becomes 30
  // times L and a space. Like 3.hdb this image has attribute 0x0010, and both end up beside the
  // existing databases instead of replacing them.
  queue("4.hdb", bytesOf(recordImage(QByteArray(31, 'L'), "llll", 0x0010)));
  hdbimage::Image full = recordImage("x", "full");
  QByteArray fullBytes = bytesOf(full);
  // The first 32 bytes of the encoded image are its name. Filling them all leaves no terminator,
  // and the database is expected with the first 31 bytes as its name.
  fullBytes.replace(0, 32, QByteArray(32, 'N'));  // a name of 32 bytes
  queue("5.hdb", fullBytes);
  const RunResult run = install();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString() << log().toStdString();
  auto d = handheld::Device::open(device());
  // The brackets make trailing spaces visible in a failure. They also settle the order, as a space
  // sorts before the closing bracket: two spaces after A come first, then one, then none.
  QStringList names;
  for (handheld::Database* db : d->databases(0, false))
    names << "[" + QString::fromLatin1(db->info().name) + "]";
  names.sort();
  // System Lib is not in the list because the call above leaves out databases in ROM.
  EXPECT_EQ(names, QStringList({"[A  ]", "[A ]", "[A]", "[LLLLLLLLLLLLLLLLLLLLLLLLLLLLLL ]",
                                "[LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL]", "[Macro ]", "[Macro]",
                                "[NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN]"}))
      << names.join(',').toStdString();
  // "Macro" by creator 'graf' without type 'macr' replaced the database of its name.
  EXPECT_EQ(d->findDatabase("Macro")->info().type, fourCC("DATA"));
  // Both databases exist after the run, so the second image did not overwrite what the first had
  // just installed.
  EXPECT_EQ(d->findDatabase("Macro ")->info().type, fourCC("macr"));
  EXPECT_TRUE(d->session().rebootRequested);
  EXPECT_TRUE(filesIn("Pat/Install").isEmpty());
}

// The last two cases are both of type appl, so the restart in the first of them comes from
// attribute 0x0020 and not from the type.
TEST_F(InstallProcess, RestartRules) {
  struct Case {
    const char* what;
    hdbimage::Image image;
    bool reboot;
  } cases[] = {
      {"an extension", appImage("Ext", "exte", "extn"), true},
      {"a patch", appImage("Patch", "ptcc", "ptch"), true},
      {"attribute 0x0020", appImage("Reset", "rset", "appl", 0x0020), true},
      {"an application", appImage("Plain", "plai", "appl"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A restart requested by one case would still be set in the session for the next, so every
    // case gets a new handheld.
    makeDevice();
    queue("x.hrc", bytesOf(c.image));
    const RunResult run = install();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(handheld::Device::open(device())->session().rebootRequested, c.reboot);
  }
}

}  // namespace
}  // namespace conduittest
