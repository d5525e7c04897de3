// Fields, field lists, constraints and the record text.
#include <gtest/gtest.h>

#include <QList>

#include <QBuffer>

#include "regwizard/engine/context.h"
#include "regwizard/engine/fields.h"
#include "testsupport/messageboxscript.h"

namespace regwizard::engine {
namespace {

struct ConstraintCase {
  const char* what;
  uint32_t flags;
  int minimum;
  int maximum;
  QByteArray value;
  QString text;  // the box's text; empty: valid
  QString caption;
};

class ConstraintTable : public ::testing::TestWithParam<ConstraintCase> {};

// The answer and the message box go together: a value passes exactly when no box is expected.
TEST_P(ConstraintTable, Check) {
  const ConstraintCase& c = GetParam();
  const Constraint rule("rule", c.flags, c.minimum, c.maximum);
  StringTableMgr tables;
  testsupport::MessageBoxScript boxes;
  if (!c.text.isEmpty()) boxes.expect(c.text);
  EXPECT_EQ(rule.check(c.value, tables), c.text.isEmpty()) << c.what;
  // The expectations above do not stop the test, so the count guards the access to the first box.
  if (!c.text.isEmpty() && boxes.shown().size() == 1) {
    EXPECT_EQ(boxes.shown()[0].text, c.text) << c.what;
    EXPECT_EQ(boxes.shown()[0].caption, c.caption) << c.what;
    EXPECT_EQ(boxes.shown()[0].type, platform::MB_OK | platform::MB_TOPMOST) << c.what;
  }
}

// Flag 1 demands a value, 8 an address and 0x10 digits; 9 joins the first two and shows that the
// empty value is reported before the address is looked at. Without flag 1 an empty value passes
// the address and digit checks, yet a minimum length still applies to it. The lengths 35 and 36,
// and 32767 and 32768, sit on either side of the limit.
INSTANTIATE_TEST_SUITE_P(
    Constraints, ConstraintTable,
    ::testing::Values(ConstraintCase{"required and empty", 1, 0, 35, "",
                                     "The selected field must be filled in", "Required"},
                      ConstraintCase{"36 characters under maximum 35", 0, 0, 35, QByteArray(36, 'x'),
                                     "The selected field can only hold 35 characters", "Maximum Length"},
                      ConstraintCase{"35 characters under maximum 35", 0, 0, 35, QByteArray(35, 'x'), {}, {}},
                      ConstraintCase{"a maximum of 0 is 32767", 0, 0, 0, QByteArray(32767, 'x'), {}, {}},
                      ConstraintCase{"a maximum of 0 is 32767, one more fails", 0, 0, 0,
                                     QByteArray(32768, 'x'),
                                     "The selected field can only hold 32767 characters", "Maximum Length"},
                      ConstraintCase{"a minimum applies to an empty optional field", 0, 3, 0, "",
                                     "The selected field must have a length of at least 3", "Minimum Length"},
                      ConstraintCase{"a minimum met", 0, 3, 0, "abc", {}, {}},
                      ConstraintCase{"an at sign without a full stop", 8, 0, 0, "pat@example",
                                     "A valid E-Mail address is required", "Required"},
                      ConstraintCase{"an address with a blank", 8, 0, 0, "pat@example.com x",
                                     "A valid E-Mail address is required", "Required"},
                      ConstraintCase{"an address with a tab", 8, 0, 0, "pat@exa\tmple.com",
                                     "A valid E-Mail address is required", "Required"},
                      ConstraintCase{"an address", 8, 0, 0, "pat@example.com", {}, {}},
                      ConstraintCase{"an empty optional address", 8, 0, 0, "", {}, {}},
                      ConstraintCase{"required comes before the address", 9, 0, 0, "",
                                     "The selected field must be filled in", "Required"},
                      ConstraintCase{"digits with a letter", 0x10, 0, 0, "12a",
                                     "The selected field must contain a number", "Required"},
                      ConstraintCase{"digits with a sign", 0x10, 0, 0, "-12",
                                     "The selected field must contain a number", "Required"},
                      ConstraintCase{"digits", 0x10, 0, 0, "0123456789", {}, {}},
                      ConstraintCase{"empty optional digits", 0x10, 0, 0, "", {}, {}},
                      ConstraintCase{"other bits mean nothing", 0x6, 0, 0, "", {}, {}}));

TEST(Constraints, MessagesComeFromTheScriptsTable) {
  StringTableMgr tables;
  WzStringTable& table = tables.add(std::make_unique<WzStringTable>("CNST", "ENGL"));
  // The literal is split because a hex escape takes every hex digit after it: "\xF6c" would be
  // read as one number. Byte 0xF6 is ö in code page 1252.
  table.add(6,
            " H\xF6"
            "chstens %ld Zeichen");
  // For a value that is too long, entry 6 supplies the message and entry 5 the caption.
  table.add(5, "Zu lang");
  testsupport::MessageBoxScript boxes;
  // The leading blank of the table entry survives, and the maximum of 4 replaces %ld.
  boxes.expect(" Höchstens 4 Zeichen");
  EXPECT_FALSE(Constraint("n", 0, 0, 4).check("12345", tables));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Zu lang");
}

TEST(Constraints, RegistryFindsTheFirstByExactName) {
  ConstraintRegistry registry;
  Constraint& first = registry.add(std::make_unique<Constraint>("Name", 1, 0, 0));
  // Same name, other flags: the earlier entry must stay the one that is found.
  registry.add(std::make_unique<Constraint>("Name", 0, 0, 0));
  EXPECT_EQ(registry.find("Name"), &first);
  EXPECT_EQ(registry.find("name"), nullptr);
  registry.clear();
  EXPECT_EQ(registry.count(), 0);
}

TEST(RecordText, LeavesOutInternalFieldsWhenAsked) {
  // Holds three tags that the second text must leave out (";MTH", "_CAL" and "dlpr") between two
  // ordinary ones, so the order of what remains is checked too.
  FieldList list;
  list.set("FNAM", "Pat");
  list.set(";MTH", ";MDR");
  list.set("_CAL", "5551234");
  list.set("dlpr", "9");
  list.set("CTRY", "CANADA");
  QBuffer all, sent;
  all.open(QIODevice::WriteOnly);
  sent.open(QIODevice::WriteOnly);
  // The character given ends each line: '\r' comes out as "\r\n", whereas '\n' stands alone. With
  // true, internal fields are dropped together with their line ends.
  writeRecordText(all, '\r', false, list);
  writeRecordText(sent, '\n', true, list);
  EXPECT_EQ(all.data(), "FNAM:Pat\r\n;MTH:;MDR\r\n_CAL:5551234\r\ndlpr:9\r\nCTRY:CANADA\r\n");
  EXPECT_EQ(sent.data(), "FNAM:Pat\nCTRY:CANADA\n");
}

}  // namespace
}  // namespace regwizard::engine
