#pragma once
// The outside file of a link, as page 130 and the Modify dialog check and choose it.
#include <QString>

class QWidget;

namespace filelinker::wizard {

enum class FileProblem {
  None,
  Empty,      // no file given
  NoDot,      // the file's name has no extension
  WrongType,  // the extension is none the application imports
  Missing,    // the file does not exist
};

// Checks the file of a link to `category` for the application (its filter and display
// name), and tells the user what is wrong with it under the caption "File Link".
FileProblem CheckLinkFile(QWidget* owner, const QString& path, const QString& category, const QString& filter,
                          const QString& applicationName);

// A comma-separated file, whose field order the application's conduit asks for: the text
// after the last "." is "csv" in any case.
bool IsCsvFile(const QString& path);

// The open-file dialog for a link's file ("Select File", the application's filter, an
// existing file only): the chosen path, or empty when cancelled.
QString BrowseForLinkFile(QWidget* parent, const QString& filter, const QString& current);

}  // namespace filelinker::wizard
