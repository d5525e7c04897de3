// 16-bit MAPI through a thunk library that records each call: the commands, their blocks'
// pointer fields named in the translation lists, and the answers passed on.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>

#include <QFile>
#include "mailconduit/mailsettings.h"
#include "mailconduit/mapi16mailsync.h"

#include "mailrun.h"
#include "testsupport/testenv.h"

namespace mailtest {
namespace {

using namespace mailconduit::thunk;

// The defaulted comparison covers the command and its offsets in order, so a pointer field listed
// twice, left out or moved makes a call unequal.
struct Recorded {
  uint32_t command;
  std::vector<uint32_t> offsets;
  bool operator==(const Recorded&) const = default;
};

// The fixture holds its own handle to the thunk library, through which a test sets answers and
// reads back what the adapter asked for. That works because the conduit's registration uses the
// same loaded copy, with the same recorded state.
class Mapi16 : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same library the conduit loads by its name (this test's run path finds it).
    handle = dlopen("libutthunk.so", RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    script = reinterpret_cast<void (*)(const uint32_t*, int)>(dlsym(handle, "ThunkScript"));
    callCount = reinterpret_cast<int (*)()>(dlsym(handle, "ThunkCallCount"));
    call = reinterpret_cast<uint32_t (*)(int, uint32_t*, int*)>(dlsym(handle, "ThunkCall"));
    ASSERT_TRUE(script && callCount && call);
    // Registration must come before an adapter is built, since each test passes procedure() to the
    // constructor.
    ASSERT_TRUE(mailconduit::ThunkRegistration::instance().setUp(this));
    ASSERT_NE(mailconduit::ThunkRegistration::instance().procedure(), nullptr);
  }
  template <typename Fn>
  Fn entry(const char* name) {
    // The result is called straight away by the tests, so the name must be one that the library
    // exports and Fn must fit its real signature.
    return reinterpret_cast<Fn>(dlsym(handle, name));
  }
  void TearDown() override {
    // The registration is released while the library is still loaded; after dlclose its procedure
    // could point into code that is gone.
    mailconduit::ThunkRegistration::instance().release();
    dlclose(handle);
  }
  std::vector<Recorded> calls() const {
    std::vector<Recorded> out;
    for (int i = 0; i < callCount(); ++i) {
      // call() writes a command's offsets here and their number into n, so a command may report at
      // most eight pointer fields.
      uint32_t offsets[8];
      int n = 0;
      const uint32_t command = call(i, offsets, &n);
      out.push_back({command, std::vector<uint32_t>(offsets, offsets + n)});
    }
    return out;
  }
  void* handle = nullptr;
  void (*script)(const uint32_t*, int) = nullptr;
  int (*callCount)() = nullptr;
  uint32_t (*call)(int, uint32_t*, int*) = nullptr;
};

TEST_F(Mapi16, EachOperationIsOneCommandWithItsPointerFields) {
  testsupport::TestEnvironment env;
  vexlink::SyncProperties props{};
  mailconduit::CMailSettings settings;
  settings.UserAccount = "pat";
  script(nullptr, 0);
  {
    // The inner block ends the adapter's life before the calls are compared: its destructor sends
    // kDestruct, the last command expected.
    mailconduit::CMapi16MailSync adapter([](const char*) { return 0; }, props, settings,
                                         mailconduit::ThunkRegistration::instance().procedure());
    EXPECT_EQ(adapter.Logon(), 0);
    EXPECT_EQ(adapter.FindNext(), 0);
    EXPECT_EQ(adapter.currentId(), "16bit-id");
    mailconduit::CMessage m;
    m.subject = "s";
    m.addRecipient(1, "Ann", "ann@example.org");
    EXPECT_EQ(adapter.SendMail(m), 0);
    EXPECT_EQ(adapter.DeleteCurrent(), 0);
    EXPECT_EQ(adapter.ForwardCommand(1, 2), 0);
    EXPECT_EQ(adapter.Logoff(), 0);
  }
  // The offsets name the fields of each block that hold pointers and so need translating for the
  // 16-bit side. Logoff, construct and destruct have none. Offsets are taken with offsetof, so
  // they follow the block types if a layout changes.
  const std::vector<Recorded> expected = {
      {kConstruct, {}},
      {kLogon, {offsetof(LogonBlock, userAccount), offsetof(LogonBlock, password)}},
      {kFindNext, {offsetof(FindNextBlock, seed), offsetof(FindNextBlock, result)}},
      // SendMail resolves each recipient first (by address, then by name), freeing nothing
      // when nothing came back.
      {kResolveName, {offsetof(ResolveNameBlock, name), offsetof(ResolveNameBlock, recipient)}},
      {kResolveName, {offsetof(ResolveNameBlock, name), offsetof(ResolveNameBlock, recipient)}},
      {kSendMail, {offsetof(SendMailBlock, message)}},
      {kDelete, {offsetof(DeleteBlock, id)}},
      {kForward, {offsetof(ForwardBlock, first)}},
      {kLogoff, {}},
      {kDestruct, {}},
  };
  EXPECT_EQ(calls(), expected);
}

TEST_F(Mapi16, TheSixteenBitSidesCodesArePassedOn) {
  testsupport::TestEnvironment env;
  vexlink::SyncProperties props{};
  mailconduit::CMailSettings settings;
  const uint32_t answers[] = {0, 16, 23};  // construct, FindNext: no more, Logon: a network failure
  // Answers are used up in call order, and the constructor takes the first one, so the script must
  // be set before the adapter exists. FindNext then gets 16, which the adapter turns into success
  // with no current id, and Logon gets 23, which comes through unchanged.
  script(answers, 3);
  mailconduit::CMapi16MailSync adapter([](const char*) { return 0; }, props, settings,
                                       mailconduit::ThunkRegistration::instance().procedure());
  EXPECT_EQ(adapter.FindNext(), 0) << "16 ends the inbox";
  EXPECT_TRUE(adapter.currentId().isEmpty());
  EXPECT_EQ(adapter.Logon(), 23);
}

TEST_F(Mapi16, OnlyTheAdaptersOwnAttachmentFilesAreDeleted) {
  // The 16-bit side names a file of the user's as an attachment: freeing the message must
  // leave it, as it leaves links and anything outside the adapter's own folder.
  testsupport::TestEnvironment env;
  const QString precious = env.path("documents/thesis.txt");
  QFile f(precious);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("years of work");
  // Closing writes the buffered text out, so a complete file is in place before the adapter is
  // told of it.
  f.close();
  entry<void (*)(const char*)>("ThunkAttachment")(precious.toUtf8().constData());
  vexlink::SyncProperties props{};
  mailconduit::CMailSettings settings;
  mailconduit::CMapi16MailSync adapter([](const char*) { return 0; }, props, settings,
                                       mailconduit::ThunkRegistration::instance().procedure());
  ASSERT_EQ(adapter.ReadCurrent(), 0);
  // The note in the body shows that the attachment did reach the adapter; without this check the
  // file could survive merely because it was never named.
  EXPECT_TRUE(adapter.current()->body.startsWith("* There are 1 file(s) attached"));
  EXPECT_TRUE(QFile::exists(precious));
  entry<void (*)(const char*)>("ThunkAttachment")("");
}

TEST_F(Mapi16, AFailedRegistrationRunsAsWithoutAThunk) {
  // SetUp has already registered, so that registration is let go first and the refusal meets a new
  // attempt.
  mailconduit::ThunkRegistration::instance().release();
  entry<void (*)(int)>("ThunkRefuseRegistration")(1);
  EXPECT_FALSE(mailconduit::ThunkRegistration::instance().setUp(this));
  EXPECT_EQ(mailconduit::ThunkRegistration::instance().procedure(), nullptr);
  // The refusal is switched off again because SetUp asserts a successful registration for the
  // other tests.
  entry<void (*)(int)>("ThunkRefuseRegistration")(0);
  MailWorld world;
  world.setUp("mapi");
  QStringList progress;
  // versionAsked is true, so the failure expected below comes from the logon and not from the
  // version gate.
  const RunOutcome r = world.open(0, true, &progress);
  EXPECT_EQ(r.result, 4352);
  EXPECT_TRUE(r.log.contains("Failed while trying to Logon to the Desktop Mail System"))
      << r.log.toStdString();
  EXPECT_TRUE(r.log.contains("FAILED Mail"));
  EXPECT_EQ(progress, QStringList{"NoUnload"});
}

}  // namespace
}  // namespace mailtest
