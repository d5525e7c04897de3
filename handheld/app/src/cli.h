#pragma once
// Shared pieces of the orvo-handheld command line: argument reading, values in the
// handheld's forms, output.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "handheld/device.h"

namespace cli {

// Exit codes.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The arguments of one command: positional words, options with a value ("--name X"),
// and switches ("--secret"). Which options take a value is told to the parser.
class Args {
 public:
  // False with a message for an unknown option or a missing value.
  bool parse(const QStringList& words, const QSet<QString>& valueOptions, const QSet<QString>& switches,
             QString* error);
  const QStringList& positional() const { return positional_; }
  bool has(const QString& option) const { return values_.contains(option) || switches_.contains(option); }
  QString value(const QString& option, const QString& def = {}) const { return values_.value(option, def); }

 private:
  QStringList positional_;
  QHash<QString, QString> values_;
  QSet<QString> switches_;
};

// Messages for the person at the terminal.
void out(const QString& text);   // standard output, with a line end
int fail(const QString& text);   // standard error; returns kFailed
int usage(const QString& text);  // standard error; returns kUsage

// Number parsing: decimal or 0x hexadecimal, within [min, max].
bool parseNumber(const QString& text, qint64 min, qint64 max, qint64* value);
// "X.Y" with each part 0..max.
bool parseVersion(const QString& text, int max, int* major, int* minor);
// A four-character code ("DATA") or a number ("0x44415441").
bool parseFourCC(const QString& text, quint32* value);
QString fourCCText(quint32 value);

// Text given on the command line in the handheld's character set (Windows-1252);
// false when a character has no place there.
bool toHandheldText(const QString& text, QByteArray* bytes);
// Bytes shown readably: printable characters as they are, others as \xNN.
QString showBytes(const QByteArray& bytes);
QString attributeText(quint8 attributes);

// Opens the device or says why not.
std::unique_ptr<handheld::Device> openDevice(const QString& folder);
// Saves and reports; returns an exit code.
int saveDevice(handheld::Device& device);
// A database by name on a card (option --card), or a message.
handheld::Database* findDatabase(handheld::Device& device, const QString& name, const Args& args);
// A code of the link as text ("0x4003").
QString codeText(quint32 code);

// The command groups.
int createDevice(const QString& folder, const QStringList& words);
int deviceCommand(handheld::Device& device, const QString& command, const QStringList& words, bool* known);
int databaseCommand(handheld::Device& device, const QString& command, const QStringList& words, bool* known);
int recordCommand(handheld::Device& device, const QString& command, const QStringList& words, bool* known);
int faultCommand(handheld::Device& device, const QString& command, const QStringList& words, bool* known);
int mailCommand(handheld::Device& device, const QString& command, const QStringList& words, bool* known);

}  // namespace cli
