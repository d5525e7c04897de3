# Tests of the deskcore core. Paths are relative to deskcore/.
orvo_add_test(NAME deskcore_users_tests
  SOURCES core/tests/user_test.cpp core/tests/usermgr_test.cpp core/tests/movedataset_test.cpp
  LIBS deskcore orvo_password)
orvo_add_test(NAME deskcore_options_tests
  SOURCES core/tests/options_test.cpp core/tests/registrydata_test.cpp
  LIBS deskcore)
orvo_add_test(NAME deskcore_docview_tests
  SOURCES core/tests/undodelete_test.cpp core/tests/strings_test.cpp core/tests/printitems_test.cpp
          core/tests/componentdoc_test.cpp core/tests/componentview_test.cpp
          core/tests/deskmessages_test.cpp
  LIBS deskcore
  GUI)
