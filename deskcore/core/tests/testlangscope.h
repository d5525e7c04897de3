#pragma once
// Puts the tests' stand-in language library (testlang.cpp) in deskcore's way for the life
// of the object: the language folder is set and deskcore lets go of whatever language
// library it held, so that the next text looked up attaches the stand-in.
#include <QByteArray>
#include <QtGlobal>

#include "deskcore/strings.h"

class TestLanguageScope {
 public:
  TestLanguageScope() : previous_(qgetenv("ORVO_LANG_PATH")) {
    qputenv("ORVO_LANG_PATH", DESKCORE_TEST_LANG_DIR);
    TermDeskcore5DLL();
  }
  ~TestLanguageScope() {
    if (previous_.isNull())
      qunsetenv("ORVO_LANG_PATH");
    else
      qputenv("ORVO_LANG_PATH", previous_);
    TermDeskcore5DLL();
  }
  TestLanguageScope(const TestLanguageScope&) = delete;
  TestLanguageScope& operator=(const TestLanguageScope&) = delete;

 private:
  QByteArray previous_;
};
