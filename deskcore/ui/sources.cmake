# deskcore's user-interface pieces: dates and international formatting (Qt Core and Gui,
# no Widgets headers), then the controls and dialogs (Widgets).
set(_ui ${CMAKE_CURRENT_LIST_DIR}/src)
qt_add_resources(_ui_resources ${CMAKE_CURRENT_LIST_DIR}/resources/deskcore_ui.qrc)
list(APPEND DESKCORE_SOURCES
  # dates, formatting, text
  ${_ui}/calendar.cpp
  ${_ui}/currency.cpp
  ${_ui}/intltime.cpp
  ${_ui}/localeformat.cpp
  ${_ui}/textfit.cpp
  ${_ui}/textutil.cpp
  ${_ui}/timer.cpp
  ${_ui}/uistrings.cpp
  # controls
  ${_ui}/activitypicker.cpp
  ${_ui}/bitmapbutton.cpp
  ${_ui}/bitmaps.cpp
  ${_ui}/bmpctrl.cpp
  ${_ui}/customcheck.cpp
  ${_ui}/datepicker.cpp
  ${_ui}/editdate.cpp
  ${_ui}/notifytarget.cpp
  ${_ui}/orvocombo.cpp
  ${_ui}/orvoedit.cpp
  ${_ui}/rect3d.cpp
  ${_ui}/sortlistbox.cpp
  ${_ui}/windowclass.cpp
  # dialogs
  ${_ui}/basedialog.cpp
  ${_ui}/daypickerdlg.cpp
  ${_ui}/dirdlg.cpp
  ${_ui}/findreplacedlg.cpp
  ${_ui}/noteeditdlg.cpp
  ${_ui}/orvopropertysheet.cpp
  ${_ui}/purgedlg.cpp
  ${_ui_resources}
)
# Headers with Q_OBJECT classes, for moc.
set(_uih ${CMAKE_CURRENT_LIST_DIR}/../include/deskcore/ui)
list(APPEND DESKCORE_SOURCES
  ${_uih}/activitypicker.h
  ${_uih}/bitmapbutton.h
  ${_uih}/bmpctrl.h
  ${_uih}/customcheck.h
  ${_uih}/datepicker.h
  ${_uih}/editdate.h
  ${_uih}/findreplacedlg.h
  ${_uih}/orvocombo.h
  ${_uih}/orvoedit.h
  ${_uih}/sortlistbox.h
)
list(APPEND DESKCORE_LIBS Qt6::Gui Qt6::Widgets Qt6::PrintSupport orvo_platform_ui orvo_orvocmn
  orvo_rectables)
