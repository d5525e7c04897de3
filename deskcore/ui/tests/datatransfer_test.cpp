// Drag targets from the settings, the programs they start, and the data transfer base:
// its flag per target, its helpers, and the OpenDocument files it hands over.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>
#include <map>

#include "deskcore/deskmessages.h"
#include "deskcore/registrydata.h"
#include "deskcore/ui/datatransfer.h"
#include "deskcore/ui/dragtargets.h"
#include "orvocmn/orvocmn.h"
#include "platform/settings.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

namespace {

// A failed ASSERT here leaves only this helper: it marks the test as failed, but the calling test
// goes on with the setting missing.
void setProfile(const char* section, const char* name, const QString& value) {
  ASSERT_EQ(CmnWriteSettingString(section, name, value.toUtf8().constData()), kCmnOk);
}

// Stores the command as the unnamed value of the class key, the place from which the drag
// settings' class names are turned into programs. The key is created before the value is set.
void setClassCommand(const QString& key, const QString& command) {
  CRegistryData classes(HKEY_CLASSES_ROOT);
  ASSERT_TRUE(classes.CreateKey(key));
  ASSERT_TRUE(classes.SetValue(key, QString(), command));
}

// Lists the program names in index order, which is the order of loading, so a comparison checks
// order and count together.
QStringList appNames(const CDragManager& targets) {
  QStringList names;
  for (int i = 0; i < targets.GetCount(); ++i) names << targets.GetReceptacle(i)->GetAppName();
  return names;
}

}  // namespace

TEST(DragTargets, FromTheSettingsUpToTheFirstEmptyValueThenTheClipboard) {
  testsupport::TestEnvironment env;
  setClassCommand("Word.Document.6", "C:\\OFFICE\\WINWORD.EXE /n");
  setClassCommand("Calc.Sheet", "\"/usr/bin/localc\"");
  // Drag0 and Drag2 give targets and Drag1 is passed over without ending the list. Drag3 is never
  // written and so reads as empty, which ends it before Drag4. With the clipboard added last, the
  // indexes are 0 to 2.
  setProfile("Address Book", "Drag0", "Word.Document.6");
  setProfile("Address Book", "Drag1", "No.Such.Class");  // cannot be read: no target
  setProfile("Address Book", "Drag2", "Calc.Sheet");
  setProfile("Address Book", "Drag4", "Word.Document.6");  // after the empty Drag3: not read
  CDragManager targets;
  targets.LoadAllReceptacles("Address Book", "Drag");
  EXPECT_EQ(appNames(targets), (QStringList{"C:\\OFFICE\\WINWORD.EXE", "/usr/bin/localc", "CLIPBOARD"}));
  EXPECT_EQ(targets.GetReceptacle(-1), nullptr);
  EXPECT_EQ(targets.GetReceptacle(3), nullptr);

  // Index 1 gets no area, so no point below may find it.
  targets.SetDragArea(0, CRect(0, 0, 40, 40));
  targets.SetDragArea(2, CRect(40, 0, 80, 40));
  targets.SetDragArea(3, CRect(0, 0, 500, 500));  // the count: ignored
  EXPECT_EQ(targets.GetReceptacleFromPoint(QPoint(10, 10)), targets.GetReceptacle(0));
  // A left edge belongs to its area and a right edge does not: x 40 is the end of area 0 and the
  // start of area 2, and x 80 is outside both.
  EXPECT_EQ(targets.GetReceptacleFromPoint(QPoint(40, 39)), targets.GetReceptacle(2));
  EXPECT_EQ(targets.GetReceptacleFromPoint(QPoint(80, 10)), nullptr);
  // This point and the one before lie inside the 500 by 500 rectangle given for index 3, so a null
  // result also shows that the rectangle was not taken.
  EXPECT_EQ(targets.GetReceptacleFromPoint(QPoint(10, 60)), nullptr);

  // Nothing in the settings (or a section that cannot be read): the clipboard alone.
  CDragManager none;
  none.LoadAllReceptacles("Memo List", "Drag");
  EXPECT_EQ(appNames(none), QStringList{"CLIPBOARD"});
  // The clipboard target goes too, so the count is 0 and not the 1 that loading empty settings
  // gives.
  targets.RemoveAll();
  EXPECT_EQ(targets.GetCount(), 0);
}

TEST(DragTargets, SettingsThatCannotBeReadGiveTheClipboardAlone) {
  testsupport::TestEnvironment env;
  setClassCommand("Word.Document.6", "C:\\OFFICE\\WINWORD.EXE /n");
  setProfile("Address Book", "Drag0", "Word.Document.6");
  // The settings file damaged after the values were written.
  QFile settings(platform::SettingsStore::instance().filePath());
  // WriteOnly truncates the file, so none of the values written above survive in it.
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  static const char kDamaged[] = "\x00\xff[[[ not settings";
  // The length is passed because the first byte is zero: taken as a C string, the data would be
  // empty. The 1 subtracted is the literal's own terminator.
  settings.write(kDamaged, sizeof kDamaged - 1);
  settings.close();
  CDragManager targets;
  targets.LoadAllReceptacles("Address Book", "Drag");
  EXPECT_EQ(appNames(targets), QStringList{"CLIPBOARD"});
}

TEST(DragTargets, NameTitleArgumentsAndKindOfEachCommand) {
  // One command and what the target makes of it. The id is 0 for a program of no known kind, and
  // the title is then its file name in the case it was written.
  struct Case {
    QString command;
    QString name;
    QString title;
    QString arguments;
    unsigned id;
  };
  // The expected arguments are not simply the tail of the command: "/n" comes out as " /W", while
  // "/x", "%1" and "big" come out as nothing. Where there are arguments, they keep their leading
  // blank. The kind follows from the file name, so lowriter counts as the word processor and
  // localc as the spreadsheet.
  const Case cases[] = {
      {"C:\\OFFICE\\WINWORD.EXE /n", "C:\\OFFICE\\WINWORD.EXE", "MS Word", " /W", 186},
      {"\"C:\\Program Files\\Office\\EXCEL.EXE\" /e %1", "C:\\Program Files\\Office\\EXCEL.EXE", "MS Excel",
       " /e", 187},
      {"C:\\MSOFFICE\\MSACCESS.EXE", "C:\\MSOFFICE\\MSACCESS.EXE", "MS Access", "", 188},
      {"C:\\MAIL\\MSMAIL.EXE /x", "C:\\MAIL\\MSMAIL.EXE", "MS Mail", "", 189},
      {"/usr/bin/lowriter", "/usr/bin/lowriter", "MS Word", "", 186},
      {"/usr/bin/localc", "/usr/bin/localc", "MS Excel", "", 187},
      {"C:\\TOOLS\\NOTEPAD.EXE %1", "C:\\TOOLS\\NOTEPAD.EXE", "NOTEPAD.EXE", "", 0},
      {"C:\\TOOLS\\Edit.Exe big", "C:\\TOOLS\\Edit.Exe", "Edit.Exe", "", 0},
      {"/opt/editor/run", "/opt/editor/run", "run", "", 0},
      {"CLIPBOARD", "CLIPBOARD", "Clipboard", "", 190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.toStdString());
    CDragReceptacle target(c.command);
    EXPECT_EQ(target.GetAppName(), c.name);
    EXPECT_EQ(target.GetAppTitle(), c.title);
    EXPECT_EQ(target.GetResourceID(), c.id);
    EXPECT_EQ(target.GetArguments(), c.arguments);
    EXPECT_EQ(target.m_bIntegrated, 0);
    EXPECT_EQ(target.IsAppActive(), 0);
  }
}

// The flag needs the right template in the right folder for the kind of program: the same
// startup/orvoapp.dot that integrates WINWORD.EXE does nothing for EXCEL.EXE.
TEST(DragTargets, IntegrationTemplatesBesideTheProgram) {
  testsupport::TestEnvironment env;
  const QString folder = env.root() + "/office";
  struct Case {
    const char* program;
    const char* templateFile;
    int integrated;
  };
  const Case cases[] = {
      {"WINWORD.EXE", "startup/orvoapp.dot", 1},   {"WINWORD.EXE", "start/orvoapp.dot", 1},
      {"lowriter", "startup/orvoapp.dot", 1},      {"EXCEL.EXE", "xlstart/orvoapp.xls", 1},
      {"localc", "xlstart/orvoapp.xls", 1},        {"EXCEL.EXE", "startup/orvoapp.dot", 0},
      {"WINWORD.EXE", "elsewhere/orvoapp.dot", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.templateFile);
    // Each case starts from an empty folder. Without this the last case would still find
    // startup/orvoapp.dot from the case before it, and WINWORD.EXE would count as integrated.
    QDir(folder).removeRecursively();
    const QString file = folder + "/" + c.templateFile;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    // An empty file is enough, since only its presence matters. The temporary QFile closes it at
    // the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    // The program itself is never created: the constructor sets the flag from the files beside the
    // path alone.
    CDragReceptacle target(folder + "/" + c.program);
    EXPECT_EQ(target.m_bIntegrated, c.integrated);
  }
}

TEST(DragTargets, AProgramStartsFromItsPathWithItsArgumentsNeverThroughAShell) {
  testsupport::TestEnvironment env;
  const QString folder = env.root() + "/my tools";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + "/WINWORD.EXE";
  // The recorder writes the arguments it was started with to argv.txt in its own folder, one per
  // line. It is copied under the name WINWORD.EXE because the file name decides the kind of target
  // and with it the arguments.
  ASSERT_TRUE(QFile::copy(testsupport::builtProgram("deskcore_argv_recorder"), program))
      << testsupport::builtProgram("deskcore_argv_recorder").toStdString() << " to " << program.toStdString();
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
  // The settings' command quotes the path: the quotes go, the blanks stay.
  CDragReceptacle word("\"" + folder + "/WINWORD.EXE\" /n");
  EXPECT_EQ(word.GetAppName(), program);
  ASSERT_EQ(word.StartApplication(), 1);
  const QString argv = folder + "/argv.txt";
  // The program runs as a separate process, so its file can appear some time after
  // StartApplication has returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argv); }, 10000));
  QFile written(argv);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The "/n" of the command has been replaced by the "/W" of the word processor.
  EXPECT_EQ(written.readAll(), "/W\n");

  // What a shell would have run as a second command is not run: after ".exe" it is not
  // part of the program, and without ".exe" the command's words are arguments, never
  // commands.
  const QString marker = env.root() + "/ran";
  written.close();
  // The old argv.txt must go before each new start, or the next wait would be met at once by the
  // file of the run before.
  QFile::remove(argv);
  // The path has a blank and no quotes, yet the program starts: the command is cut after ".EXE",
  // and the rest is no part of the file name.
  CDragReceptacle afterExe(program + "; touch " + marker);
  EXPECT_EQ(afterExe.StartApplication(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argv); }, 10000));
  // The semicolon is part of this file's name. A shell would have ended the command there and run
  // "touch" next; here the quoted name is taken whole, and "touch" and the marker's path are plain
  // arguments.
  ASSERT_TRUE(QFile::copy(program, folder + "/run;"));
  QFile::remove(argv);
  CDragReceptacle words("\"" + folder + "/run;\" touch " + marker);
  EXPECT_EQ(words.GetAppName(), folder + "/run;");
  EXPECT_EQ(words.StartApplication(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argv); }, 10000));
  QFile::remove(argv);
  CDragReceptacle unquoted(folder + "/run; touch " + marker);  // the folder's name has a blank
  EXPECT_EQ(unquoted.StartApplication(), 0);
  // The clipboard is a target without a program, so there is nothing to start.
  CDragReceptacle clipboard("CLIPBOARD");
  EXPECT_EQ(clipboard.StartApplication(), 0);
  // Checked after all the starts, so one marker covers every command above.
  EXPECT_FALSE(QFile::exists(marker));
}

TEST(DragTargets, ACommandLineIsSplitAndItsFileCodeFilled) {
  testsupport::TestEnvironment env;
  const QString folder = env.root() + "/office suite";
  ASSERT_TRUE(QDir().mkpath(folder));
  // The word processor of a desktop entry: its file name decides the kind of target.
  const QString program = folder + "/lowriter";
  ASSERT_TRUE(QFile::copy(testsupport::builtProgram("deskcore_argv_recorder"), program));
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
  // Without the C++ escapes the arguments read: --writer "--title=A \"B\"" %U. The outer quotes
  // hold the blank inside one argument and are dropped, while the escaped inner quotes stay as
  // text.
  CDragReceptacle writer("\"" + program + "\" --writer \"--title=A \\\"B\\\"\" %U");
  EXPECT_EQ(writer.GetAppName(), program);
  EXPECT_EQ(writer.GetAppTitle(), "MS Word");
  const QString argv = folder + "/argv.txt";
  // Waits for the recorder's file, returns its text and removes it, so that each call sees only
  // the latest start. It uses EXPECT because an ASSERT cannot be used in a function that returns a
  // value.
  auto readArguments = [&] {
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argv); }, 10000));
    QFile written(argv);
    const QByteArray text = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    written.close();
    QFile::remove(argv);
    return text;
  };
  // Started alone (a double click on it), the file code goes.
  ASSERT_EQ(writer.StartApplication(), 1);
  EXPECT_EQ(readArguments(), "--writer\n--title=A \"B\"\n");
  // Handed a file, the file stands where the code stood.
  ASSERT_EQ(writer.StartApplication(folder + "/Document 1.fodt"), 1);
  // The path has blanks in its folder and file names but fills a single line, so it arrived as one
  // argument.
  EXPECT_EQ(readArguments(), "--writer\n--title=A \"B\"\n" + (folder + "/Document 1.fodt\n").toUtf8());
}

TEST(DragTargets, DrawingTheClipboardTargetWithAndWithoutFocus) {
  CDragReceptacle target("CLIPBOARD");
  EXPECT_EQ(target.LoadDragIcon(), 1);
  QImage image(120, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read.
    QPainter p(&image);
    target.Draw(&p);  // an empty drag rectangle: nothing
  }
  EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
  target.SetDragRect(CRect(10, 10, 54, 54));
  target.SetFocus(1);
  CDragReceptacle plain("CLIPBOARD");
  plain.LoadDragIcon();
  plain.SetDragRect(CRect(66, 10, 110, 54));
  {
    QPainter p(&image);
    target.Draw(&p);
    plain.Draw(&p);
  }
  image.save(testsupport::artifactDir() + "/deskcore_drag_targets.png");
  // The colour is taken from the default palette and not written as a number, so the check follows
  // the style the test runs under.
  const QRgb shadow = QPalette().color(QPalette::Dark).rgb();
  // The focused target has its three outlines; the other does not.
  EXPECT_EQ(image.pixel(53, 30), shadow);
  // The rectangle ends before x 54, so 53 is its last column, and 51 lies two pixels further in.
  // For the target without focus, whose rectangle ends before 110, the matching last column is
  // 109.
  EXPECT_EQ(image.pixel(51, 30), shadow);
  EXPECT_NE(image.pixel(109, 30), shadow);
  // The icon at the top-left corner plus 6.
  EXPECT_NE(image.pixel(16 + 12, 16 + 12), qRgb(255, 255, 255));
}

// ---- the data transfer -------------------------------------------------------------------

namespace {

// A module's transfer: what it saw of the flag, and what it answers.
class TestTransfer : public CDataTransfer {
 public:
  using CDataTransfer::CDataTransfer;
  // Called back from InitiateDataTransfer for a word processor target. The tab and the line end in
  // the paragraph are there to show how each is written to the file.
  int OLETransferToMSWord() override {
    flagDuring = m_bTransferring;
    Document()->AppendParagraph("Ann Lee\tWork\r\nsecond line");
    Document()->AppendTable({{"Name", "Phone"}, {"Bea", "555 1234"}});
    return answer;
  }
  int OLETransferToMSExcel() override {
    flagDuring = m_bTransferring;
    // The arguments are text, row and column, both counted from 1.
    SetValueInCell("Name", 1, 1);
    SetValueInCell("Phone", 1, 2);
    SetValueInCell("A rather long company name", 2, 1);
    SetValueInCell("555  1234", 2, 2);
    SetValueInCell("Note\r\nwith two lines", 2, 3);
    // Row 0 and column 0 are both refused with 0, so the sum is 0 only when neither call was
    // accepted.
    rejected = SetValueInCell("x", 0, 1) + SetValueInCell("x", 1, 0);
    aligned = AlignExcelColumns(1, 2, CFlatSpreadsheet::kAlignCenter);
    // The first column lies after the last, so the call is refused and answers 0.
    backwards = AlignExcelColumns(3, 2, CFlatSpreadsheet::kAlignRight);
    fitted = AutoFitExcelColumns(0, 0);
    return answer;
  }
  int TransferToClipboard() override {
    flagDuring = m_bTransferring;
    return answer;
  }
  int answer = 1;
  // The value -1 can come from no real flag, so it shows that the transfer function was not called
  // at all.
  int flagDuring = -1;
  int rejected = -1, aligned = -1, backwards = -1, fitted = -1;
};

// The shell's side: the current user is Ann.
class UserWindow : public platform::MessageTarget {
 public:
  // The object registers itself for the whole process, so the destructor must clear the entry, or
  // later messages would go to a destroyed object.
  UserWindow() { platform::setMainWindowTarget(this); }
  ~UserWindow() override { platform::setMainWindowTarget(nullptr); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM w, platform::LPARAM l) override {
    // The answer is written through the pointer carried in the last parameter, which must point to
    // a QString that lives until the call returns.
    if (msg == WM_DESK_CURRENTUSER && w == 0) *reinterpret_cast<QString*>(l) = "Ann";
    return 0;
  }
};

// Where the desktop would open a file.
class Opener : public QObject {
  Q_OBJECT
 public:
  // Qt finds the handler by its name, so "open" must stay a slot of a Q_OBJECT class; the moc file
  // included at the end of the source provides for that.
  Opener() { QDesktopServices::setUrlHandler("file", this, "open"); }
  ~Opener() override { QDesktopServices::unsetUrlHandler("file"); }
  QStringList opened;
 public slots:
  void open(const QUrl& url) { opened << url.toLocalFile(); }
};

class Transfers : public ::testing::Test {
 protected:
  // Builds the chain that leads to the transfer folder: the "Core" path names the desktop root,
  // users.dat there maps the current user Ann to the folder AnnF, and the files go below it. The
  // name must match the one UserWindow answers. The Transfer folder is left for the transfer to
  // create.
  void SetUp() override {
    setProfile("Core", "Path", env.desktopRoot());
    std::vector<usersfile::UserRecord> users(1);
    users[0].id = 300;
    users[0].name = "Ann";
    users[0].folder = "AnnF";
    ASSERT_TRUE(usersfile::writeUsersFile(env.desktopRoot() + "/users.dat", users));
    ASSERT_TRUE(QDir().mkpath(env.desktopRoot() + "/AnnF"));
  }
  QString transferFolder() const { return env.desktopRoot() + "/AnnF/Transfer"; }

  // The environment is declared first, so it is built before the other two members and destroyed
  // after them.
  testsupport::TestEnvironment env;
  UserWindow shell;
  Opener opener;
};

// The cells and column alignments of a flat spreadsheet.
struct ReadSheet {
  // The key is row and column, both from 1. Empty cells have no entry, so at() throws for them,
  // whereas a declared column without an alignment has an empty string.
  std::map<std::pair<int, int>, QString> cells;
  std::map<int, QString> alignment;  // by column
  std::map<int, QString> width;
};
// Reads the file in one pass, so the styles must come before the table that uses them, as they do
// in an OpenDocument file. A file that cannot be opened gives an empty result, and the at() calls
// of the test then fail.
ReadSheet readSheet(const QString& path) {
  ReadSheet sheet;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return sheet;
  QXmlStreamReader xml(&file);
  std::map<QString, QString> styleAlign, styleWidth;
  QString style;
  int row = 0, column = 0, columnDecl = 0;
  QString cellText;
  bool inCell = false;
  bool inParagraph = false;
  while (!xml.atEnd()) {
    xml.readNext();
    const QString name = xml.name().toString();
    if (xml.isStartElement()) {
      // Remembers the style being read, because its alignment and width stand in child elements
      // that do not repeat the name.
      if (name == "style") style = xml.attributes().value("style:name").toString();
      if (name == "paragraph-properties")
        styleAlign[style] = xml.attributes().value("fo:text-align").toString();
      if (name == "table-column-properties")
        styleWidth[style] = xml.attributes().value("style:column-width").toString();
      if (name == "table-column") {
        // Columns are numbered by counting their elements, so the numbers hold as long as each
        // column has an element of its own.
        ++columnDecl;
        sheet.alignment[columnDecl] =
            styleAlign[xml.attributes().value("table:default-cell-style-name").toString()];
        sheet.width[columnDecl] = styleWidth[xml.attributes().value("table:style-name").toString()];
      }
      if (name == "table-row") {
        ++row;
        column = 0;
      }
      if (name == "table-cell") {
        ++column;
        inCell = true;
        cellText.clear();
      }
      if (name == "p") inParagraph = true;
      if (name == "line-break") cellText += "\n";
      if (name == "tab") cellText += "\t";
      // Runs of blanks are stored as an element with a count. A missing count means one blank, but
      // toInt gives 0 for it, hence the lower limit of 1.
      if (name == "s") cellText += QString(std::max(1, xml.attributes().value("text:c").toInt()), u' ');
    } else if (xml.isCharacters() && inCell && inParagraph) {
      cellText += xml.text();
    } else if (xml.isEndElement() && name == "p") {
      inParagraph = false;
    } else if (xml.isEndElement() && name == "table-cell") {
      inCell = false;
      if (!cellText.isEmpty()) sheet.cells[{row, column}] = cellText;
    }
  }
  // The loop also ends at a syntax error, so without this check a broken file would pass for a
  // short one.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return sheet;
}

}  // namespace

TEST_F(Transfers, TheFlagPerTarget) {
  struct Case {
    QString command;
    int answer;
    int result;
    int during;  // -1: the derived transfer is not called
    int after;   // the flag once the transfer returned
  };
  // Word processor and spreadsheet targets raise the flag only for the length of the call,
  // whatever the answer. Access, mail and clipboard targets leave it raised on return, though the
  // first two call no transfer function and give 0. An unknown program never raises it.
  const Case cases[] = {
      {"C:\\OFFICE\\WINWORD.EXE", 1, 1, 1, 0},
      {"C:\\OFFICE\\WINWORD.EXE", 0, 0, 1, 0},
      {"/usr/bin/localc", 1, 1, 1, 0},
      {"/usr/bin/localc", 0, 0, 1, 0},
      {"C:\\MSOFFICE\\MSACCESS.EXE", 1, 0, -1, 1},
      {"C:\\MAIL\\MSMAIL.EXE", 1, 0, -1, 1},
      {"CLIPBOARD", 1, 1, 1, 1},
      {"CLIPBOARD", 0, 0, 1, 1},
      {"/no/such/program", 1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.toStdString() + " answering " + std::to_string(c.answer));
    CDragReceptacle target(c.command);
    {
      // The inner block ends the transfer's life before the flag is read again: the destructor
      // lowers what the call left raised. The last case relies on this, as it expects 0 straight
      // after a clipboard case that leaves 1.
      TestTransfer transfer(&target);
      transfer.answer = c.answer;
      EXPECT_EQ(transfer.InitiateDataTransfer(), c.result);
      EXPECT_EQ(transfer.flagDuring, c.during);
      EXPECT_EQ(CDataTransfer::IsTransferring(), c.after);
    }
    // The transfer object gone, the flag is down.
    EXPECT_EQ(CDataTransfer::m_bTransferring, 0);
  }
}

TEST_F(Transfers, ASpreadsheetIsWrittenToTheTransferFolderAndOpened) {
  CDragReceptacle target("/usr/bin/localc");
  TestTransfer transfer(&target);
  // The sheet exists only once the transfer has been initiated, so an earlier value is refused.
  EXPECT_EQ(transfer.SetValueInCell("before", 1, 1), 0);  // no sheet yet
  ASSERT_EQ(transfer.InitiateDataTransfer(), 1);
  EXPECT_EQ(transfer.rejected, 0);
  EXPECT_EQ(transfer.aligned, 1);
  EXPECT_EQ(transfer.backwards, 0);
  EXPECT_EQ(transfer.fitted, 1);
  const QString file = transferFolder() + "/[Book1]Sheet1.fods";
  EXPECT_EQ(transfer.GetTransferFile(), file);
  // The folder and the file are open to their owner alone, as they hold the user's records.
  EXPECT_EQ(testsupport::permissionsOf(transferFolder()), 0700);
  EXPECT_EQ(testsupport::permissionsOf(file), 0600);
  EXPECT_EQ(opener.opened, QStringList{file});

  const ReadSheet sheet = readSheet(file);
  EXPECT_EQ(sheet.cells.at({1, 1}), "Name");
  EXPECT_EQ(sheet.cells.at({2, 1}), "A rather long company name");
  EXPECT_EQ(sheet.cells.at({2, 2}), "555  1234");  // both blanks kept
  EXPECT_EQ(sheet.cells.at({2, 3}), "Note\nwith two lines");
  EXPECT_EQ(sheet.alignment.at(1), "center");
  EXPECT_EQ(sheet.alignment.at(2), "center");
  EXPECT_EQ(sheet.alignment.at(3), "");
  // Fitted to the longest text; an empty column gets the standard width.
  EXPECT_EQ(transfer.Sheet()->ColumnWidth(1), 26);
  // The longest line counts, not the whole text: "with two lines" has 14 characters. Column 1 gets
  // 26 from "A rather long company name", and column 6 holds nothing.
  EXPECT_EQ(transfer.Sheet()->ColumnWidth(3), 14);
  EXPECT_EQ(transfer.Sheet()->ColumnWidth(6), 8);
  EXPECT_EQ(sheet.width.at(1), "2.70in");

  // A second transfer takes the next name.
  TestTransfer again(&target);
  ASSERT_EQ(again.InitiateDataTransfer(), 1);
  EXPECT_EQ(again.GetTransferFile(), transferFolder() + "/[Book2]Sheet1.fods");
}

TEST_F(Transfers, ATextDocumentWithParagraphsAndATable) {
  CDragReceptacle target("C:\\OFFICE\\WINWORD.EXE");
  TestTransfer transfer(&target);
  ASSERT_EQ(transfer.InitiateDataTransfer(), 1);
  const QString file = transferFolder() + "/Document1.fodt";
  ASSERT_EQ(opener.opened, QStringList{file});
  QFile read(file);
  ASSERT_TRUE(read.open(QIODevice::ReadOnly));
  const QByteArray xml = read.readAll();
  EXPECT_TRUE(xml.contains("office:mimetype=\"application/vnd.oasis.opendocument.text\""));
  // The tab and the line end become elements inside one paragraph; the line end does not start a
  // second one.
  EXPECT_TRUE(xml.contains("Ann Lee<text:tab/>Work<text:line-break/>second line"));
  EXPECT_TRUE(xml.contains("<text:p>555 1234</text:p>"));
  QXmlStreamReader check(xml);
  while (!check.atEnd()) check.readNext();
  EXPECT_FALSE(check.hasError());
}

TEST_F(Transfers, WithoutAUserFolderNothingIsWrittenAndItIsSaid) {
  platform::setMainWindowTarget(nullptr);  // no current user
  CDragReceptacle target("/usr/bin/localc");
  TestTransfer transfer(&target);
  testsupport::MessageBoxScript boxes;
  // The expected box must be entered before the call that shows it.
  boxes.expect("The records could not be handed over.\nNo user folder");
  EXPECT_EQ(transfer.InitiateDataTransfer(), 0);
  EXPECT_TRUE(opener.opened.isEmpty());
  EXPECT_FALSE(QDir(transferFolder()).exists());
}

TEST_F(Transfers, AFileNoProgramOpensIsNamedAndNotReportedAsHandedOver) {
  // No program of the target and none of the desktop for the file's type.
  QDesktopServices::unsetUrlHandler("file");
  // The search path belongs to the whole process, so it is kept here and put back after the call
  // for the tests that follow. While it is empty, no program can be found by its bare name.
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", "");
  CDragReceptacle target("/no/such/folder/localc");
  TestTransfer transfer(&target);
  testsupport::MessageBoxScript boxes;
  const QString file = transferFolder() + "/[Book1]Sheet1.fods";
  boxes.expect("The records were written to " + file + ", but no program opened the file.");
  EXPECT_EQ(transfer.InitiateDataTransfer(), 0);
  qputenv("PATH", path);
  // The file stays on disk although the result is 0, so the path given in the message leads to
  // something.
  EXPECT_TRUE(QFile::exists(file));
}

// The target's own program opens the file it was handed (its file code filled in).
TEST_F(Transfers, TheTargetsProgramOpensTheFile) {
  const QString program = env.root() + "/localc";
  ASSERT_TRUE(QFile::copy(testsupport::builtProgram("deskcore_argv_recorder"), program));
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
  // The command has neither quotes nor ".exe", so the program's path must contain no blank.
  CDragReceptacle target(program + " --calc %U");
  TestTransfer transfer(&target);
  ASSERT_EQ(transfer.InitiateDataTransfer(), 1);
  const QString argv = env.root() + "/argv.txt";
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argv); }, 10000));
  QFile written(argv);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "--calc\n" + (transferFolder() + "/[Book1]Sheet1.fods\n").toUtf8());
  // The desktop is not asked as well once the target's own program has taken the file.
  EXPECT_TRUE(opener.opened.isEmpty());
}

TEST(DataTransferHelpers, MostRecentDocumentAndTableTexts) {
  // The helpers work without a target, so none is given.
  TestTransfer transfer(nullptr);
  struct Case {
    QString names;
    unsigned format;
    QString newest;
  };
  // The names are separated by tabs, and the format is the number of a text with "%" in place of
  // the document number. Numbers are compared by value and 0 does not count. Case and trailing
  // characters are ignored, and the result is built anew from the format: "DOCUMENT12x" gives
  // "Document12". With format 225 "Document40" does not fit, so 12 wins over 2.
  const Case cases[] = {
      {"Document1\tDocument3\tReport", 224, "Document3"},
      {"document7\tDOCUMENT12x", 224, "Document12"},
      {"Report\tLetter", 224, ""},
      {"Document0", 224, ""},
      {"[Book2]Sheet1\t[Book12]Sheet1\tDocument40", 225, "[Book12]Sheet1"},
      {"Document1", 186, ""},  // a format without "%"
      {"", 224, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.toStdString());
    EXPECT_EQ(transfer.GetMostRecentDoc(c.names, c.format), c.newest);
  }
  QString text = "Name\tPhone\r\nnext\nline\r";
  transfer.CleanStringForTable(text);
  // A tab becomes four blanks, a carriage return becomes character 1 and a line feed is dropped.
  // So "\r\n" leaves a single mark, and the lone line feed joins "next" and "line".
  EXPECT_EQ(text, QString("Name    Phone") + QChar(1) + "nextline" + QChar(1));
  QString lines = "a\r\nb\rc";
  CDataTransfer::TerminateRetChar(lines);
  // Here the carriage returns go and the line feeds stay, so a lone carriage return vanishes and
  // "b" and "c" are joined.
  EXPECT_EQ(lines, "a\nbc");
  EXPECT_EQ(transfer.Item(186), "MS Word");
  EXPECT_EQ(transfer.Item(30028), "[OrvoAppAddress]");
}

#include "datatransfer_test.moc"
