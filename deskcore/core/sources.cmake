# deskcore core: user store, desktop options and registry vocabulary, component
# document and view. Paths are relative to deskcore/.
list(APPEND DESKCORE_SOURCES
  core/src/user.cpp
  core/src/usermgr.cpp
  core/src/fileset.cpp
  core/src/keywords.cpp
  core/src/options.cpp
  core/src/registrydata.cpp
  core/src/strings.cpp
  core/src/undodelete.cpp
  core/src/printitems.cpp
  core/src/componentdoc.cpp
  core/src/componentview.cpp
  core/src/componentprint.cpp
  core/src/deskmessages.cpp
)
list(APPEND DESKCORE_LIBS orvo_usersfile orvo_orvocmn orvo_rectables orvo_platform_ui Qt6::Gui Qt6::PrintSupport)
