// filewrap: handles, short reads, seeks and the log line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "filewrap/filewrap.h"
#include "testsupport/testenv.h"

namespace {

TEST(Filewrap, ReadsSeeksAndRefusesStaleHandles) {
  testsupport::TestEnvironment env;
  const std::string path = env.root().toStdString() + "/data.bin";
  { std::ofstream(path, std::ios::binary) << "0123456789"; }
  // The temporary stream above is already destroyed, so its ten bytes are written out before this
  // open.
  FWHANDLE h = 0;
  ASSERT_EQ(cFileOpen(path.c_str(), FW_MODE_READ | FW_MODE_SHARED, &h), FW_OK);
  uint32_t pos = 0;
  EXPECT_EQ(cFileSeek(h, 0, FW_SEEK_END, &pos), FW_OK);
  EXPECT_EQ(pos, 10u);
  EXPECT_EQ(cFileSeek(h, 6, FW_SEEK_SET, &pos), FW_OK);
  char buf[8] = {};
  uint32_t got = 0;
  // Starting at offset 6, this takes bytes 6, 7 and 8 and leaves the position at 9.
  EXPECT_EQ(cFileRead(h, buf, 3, &got), FW_OK);
  EXPECT_EQ(std::string(buf, got), "678");
  // One byte is left of the eight asked for: the short read returns the end-of-file code but still
  // delivers that byte, so got counts even then.
  EXPECT_EQ(cFileRead(h, buf, 8, &got), FW_ERR_END_OF_FILE);
  EXPECT_EQ(std::string(buf, got), "9");
  EXPECT_EQ(cFileSeek(h, 0, 7, &pos), FW_ERR_ARGUMENT);
  EXPECT_EQ(cFileClose(h), FW_OK);
  // h keeps its old value after the close, so these calls present a stale handle.
  EXPECT_EQ(cFileClose(h), FW_ERR_BAD_HANDLE);
  EXPECT_EQ(cFileRead(h, buf, 1, &got), FW_ERR_BAD_HANDLE);
  EXPECT_EQ(cFileRead(12345, buf, 1, &got), FW_ERR_BAD_HANDLE);
  EXPECT_EQ(cFileOpen((path + ".none").c_str(), FW_MODE_READ, &h), FW_ERR_NOT_FOUND);
  // The file exists, so this refusal comes from the mode bits.
  EXPECT_EQ(cFileOpen(path.c_str(), 0x80, &h), FW_ERR_ARGUMENT);
}

TEST(Filewrap, LogLinesAreAppendedAndCutToTheirBuffer) {
  testsupport::TestEnvironment env;
  const std::string log = env.root().toStdString() + "/LXNFT.LG";
  char line[FW_NFT_BUFFER_SIZE];
  ASSERT_EQ(cFileBuildNftBuffer(0, "LXINT (1252->Unicode)", "LXINT", line), FW_OK);
  EXPECT_NE(std::string(line).find("LXINT (1252->Unicode)\n"), std::string::npos);
  ASSERT_EQ(cFileWriteToFile(log.c_str(), line), FW_OK);
  const std::string longMessage(500, 'm');
  ASSERT_EQ(cFileBuildNftBuffer(0, longMessage.c_str(), "LXINT", line), FW_OK);
  // The terminator takes the last byte and the newline the one before it, so an overlong message
  // loses its own tail, not the line end.
  EXPECT_EQ(std::string(line).size(), size_t(FW_NFT_BUFFER_SIZE - 1));
  EXPECT_EQ(line[FW_NFT_BUFFER_SIZE - 2], '\n');
  ASSERT_EQ(cFileWriteToFile(log.c_str(), line), FW_OK);
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  // A write that replaced the file would leave one newline.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

}  // namespace
