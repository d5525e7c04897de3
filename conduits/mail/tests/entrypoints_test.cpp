// libmailconduit.so loaded as the manager loads it: its exports by name.
#include <gtest/gtest.h>

#include <cstring>

#include "conduitapi/conduit_api.h"
#include "platform/library.h"
#include "testsupport/testenv.h"

namespace {

// SetUp looks up the four exports by name, and a fatal failure there keeps gtest from running the
// test body, so no test calls a null or unset pointer. Members are destroyed in reverse order, so
// the library object goes before the environment.
class MailConduitLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.load(testsupport::builtLibrary("libmailconduit.so")))
        << library.errorString().toStdString();
    info = library.function<vexlink::GetConduitInfoFn>(vexlink::kGetConduitInfoExport);
    name = library.function<vexlink::GetConduitNameFn>(vexlink::kGetConduitNameExport);
    version = library.function<vexlink::GetConduitVersionFn>(vexlink::kGetConduitVersionExport);
    open = library.function<vexlink::OpenConduitFn>(vexlink::kOpenConduitExport);
    ASSERT_TRUE(info && name && version && open);
  }
  testsupport::TestEnvironment env;
  platform::Library library;
  vexlink::GetConduitInfoFn info;
  vexlink::GetConduitNameFn name;
  vexlink::GetConduitVersionFn version;
  vexlink::OpenConduitFn open;
};

// Every row of the conduit's GetConduitInfo table gives its code, whatever the order the
// checks are made in.
TEST_F(MailConduitLibrary, GetConduitInfoTable) {
  // The two bad requests below are copies of this one with a single field changed, so the 4213
  // they are to give can come from that field alone.
  vexlink::ConduitInfoRequest good{1, 80, 0x6D61696C, 4711, "Pat"};
  vexlink::ConduitInfoRequest badVersion = good;
  badVersion.version = 2;
  vexlink::ConduitInfoRequest badSize = good;
  badSize.size = 81;
  char text[261];
  int32_t value = 0;
  int32_t size = 0;
  struct Case {
    const char* what;
    int32_t type;
    void* request;
    void* out;
    int32_t* size;
    int32_t sizeValue;
    int32_t result;
  } cases[] = {
      {"no output", 0, &good, nullptr, &size, 261, 4209},
      {"no size", 0, &good, text, nullptr, 261, 4215},
      {"type 0 without request", 0, nullptr, text, &size, 261, 4212},
      {"request version 2", 0, &badVersion, text, &size, 261, 4213},
      {"request size 81", 0, &badSize, text, &size, 261, 4213},
      {"the name", 0, &good, text, &size, 261, 0},
      {"type 1 size 2", 1, nullptr, &value, &size, 2, 4211},
      {"type 1", 1, nullptr, &value, &size, 4, 0},
      {"type 2 size 8", 2, nullptr, &value, &size, 8, 4211},
      {"type 2", 2, nullptr, &value, &size, 4, 0},
      {"type 3", 3, nullptr, &value, &size, 4, 4208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call gets a pointer to size, so the value is set again for each row. The row that passes
    // a null size pointer makes no use of it.
    size = c.sizeValue;
    // Neither -7 nor a buffer full of x can pass for an answer: the expected 0x600, 6 or "Mail"
    // must have been written by this row's call and not left by an earlier one.
    value = -7;
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(info(c.type, c.request, c.out, c.size), c.result);
    if (c.result == 0 && c.type == 0) EXPECT_STREQ(text, "Mail");
    if (c.result == 0 && c.type == 1) EXPECT_EQ(value, 0x600);
    if (c.result == 0 && c.type == 2) EXPECT_EQ(value, 6) << "default action: do nothing";
  }
}

TEST_F(MailConduitLibrary, NameVersionAndTheVersionGate) {
  char text[3];
  EXPECT_EQ(name(text, sizeof text), 0);
  EXPECT_STREQ(text, "Ma") << "cut to the buffer with its terminator";
  vexlink::SyncProperties props{};
  // Type 6 is the do-nothing action that the type 2 query reports, so the accepted call at the end
  // can give 0 with no handheld session set up.
  props.syncType = 6;
  // The order counts: the same kind of call fails here and succeeds once version() has run, so
  // calling version() any earlier would hide the gate.
  EXPECT_EQ(open([](const char*) { return 0; }, &props), -1) << "GetConduitVersion not called yet";
  EXPECT_EQ(version(), 257u);
  EXPECT_EQ(open(nullptr, &props), -1) << "no callback";
  EXPECT_EQ(open([](const char*) { return 0; }, &props), 0);
}

}  // namespace
