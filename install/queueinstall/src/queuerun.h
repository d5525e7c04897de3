#pragma once
// One run of the command-line installer: every ".hrc" and ".hdb" image of a folder goes
// into the Install folder of every desktop user of users.dat, each user gets the install
// mark that tells the synchronisation manager files are waiting, and the number of users
// is left in the file "pu" of the temporary folder for the set-up program that started
// it. Messages go to standard output.
#include <QString>

class QTextStream;

namespace queueinstall {

// `text` is the command line's first piece (commandtext.h): a folder, empty for the
// current one, or a text beginning with "*" to count the users only. Gives the exit code.
int run(const QString& text, QTextStream& out);

}  // namespace queueinstall
