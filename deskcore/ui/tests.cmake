# Tests of deskcore's user-interface pieces.
set(_uit ${CMAKE_CURRENT_LIST_DIR}/tests)
orvo_add_test(NAME deskcore_dates_tests
  SOURCES ${_uit}/calendar_test.cpp ${_uit}/intltime_test.cpp ${_uit}/currency_test.cpp
          ${_uit}/textutil_test.cpp
  LIBS deskcore)
orvo_add_test(NAME deskcore_controls_tests GUI
  SOURCES ${_uit}/rect3d_test.cpp ${_uit}/edit_test.cpp ${_uit}/controls_test.cpp ${_uit}/uitest.h
  LIBS deskcore orvo_testsupport_gui Qt6::Test)
orvo_add_test(NAME deskcore_datepicker_tests GUI
  SOURCES ${_uit}/datepicker_test.cpp ${_uit}/uitest.h
  LIBS deskcore orvo_testsupport_gui Qt6::Test)
orvo_add_test(NAME deskcore_editdate_tests GUI
  SOURCES ${_uit}/editdate_test.cpp ${_uit}/uitest.h
  LIBS deskcore orvo_testsupport_gui Qt6::Test)
orvo_add_test(NAME deskcore_dialogs_tests GUI
  SOURCES ${_uit}/dialogs_test.cpp ${_uit}/uitest.h
  LIBS deskcore orvo_testsupport_gui Qt6::Test)
orvo_add_fuzz_target(NAME fuzz_deskcore_datestring
  SOURCES ${_uit}/fuzz_datestring.cpp
  LIBS deskcore
  CORPUS ${_uit}/fuzz_corpus_datestring)
