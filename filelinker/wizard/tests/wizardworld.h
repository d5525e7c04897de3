#pragma once
// A private desktop for the wizard's tests: users in users.dat, applications registered
// with the test conduits of filelinker/tests (linkconduit.cpp), their links as real
// Subsc.dat files, and what the conduits were asked.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "filelinker/subinfo.h"
#include "testsupport/testenv.h"
#include "wizardsheet.h"

namespace wizardtest {

// The filter the memo conduit offers.
inline constexpr char kMemoFilter[] = "Comma Separated (*.csv)|*.csv|Text (*.txt)|*.txt|";

class WizardWorld {
 public:
  // Users Pat and Lee; the memo application ("Memo Pad", folder Memo, MEMO.DAT) and, with
  // `twoApplications`, the address application ("Address Book", folder Address).
  explicit WizardWorld(bool twoApplications = false);
  ~WizardWorld();

  const testsupport::TestEnvironment& env() const { return env_; }
  QString userFolder(const QString& user = QStringLiteral("Pat")) const;
  // "<user folder>/<directory>/Subsc.dat".
  QString linksPath(const QString& directory = QStringLiteral("Memo"),
                    const QString& user = QStringLiteral("Pat")) const;
  // A file of that name under the world's root, with the bytes.
  QString makeFile(const QString& relative, const QByteArray& bytes = "name,phone\r\n");

  // The wizard as SubConfigOptions builds it, for the user of that name; not yet shown.
  std::unique_ptr<filelinker::wizard::CFLnkWizardSheet> sheet(
      const QString& userName = QStringLiteral("Pat"));

  // Sets what a test conduit answers or writes (linkconduit.cpp): tag MEMO or ADDR.
  static void conduitSays(const char* tag, const char* what, const QByteArray& value);
  // The lines the conduits logged since the world was made (or since the last clear).
  QStringList calls() const;
  void clearCalls();

  // Writes the links of the application as the store keeps them.
  void writeLinks(const QString& path, const std::vector<CSubInfo*>& links);
  static QByteArray readBytes(const QString& path);

 private:
  testsupport::TestEnvironment env_;
  QString log_;
  bool two_;
};

// A link as the tests store it.
std::unique_ptr<CSubInfo> makeLink(const QString& category, int frequency = 0, int disabled = 0,
                                   int removeMode = -1);

}  // namespace wizardtest
