# deskcore's user-interface pieces: dates and international formatting (no Widgets),
# then the controls and dialogs.
set(_ui ${CMAKE_CURRENT_LIST_DIR}/src)
list(APPEND DESKCORE_SOURCES
  ${_ui}/calendar.cpp
  ${_ui}/currency.cpp
  ${_ui}/intltime.cpp
  ${_ui}/localeformat.cpp
  ${_ui}/textfit.cpp
  ${_ui}/textutil.cpp
)
list(APPEND DESKCORE_LIBS Qt6::Gui)
