#pragma once
// Message boxes and beeps. The functions live in the Qt Core layer so that any code can
// ask the user a question; the window itself comes from orvo_platform_ui (its library
// installs the presenter when it is loaded). Without a presenter (a console program) the
// box is written to stderr and answered with its default button.
//
// Tests never wait for a person: they install a scripted answerer (testsupport's
// MessageBoxScript). The shared test main installs one that fails the test with the
// box's text when a box comes that the test did not expect, and sets
// ORVO_UNEXPECTED_MESSAGEBOX_FATAL so that a program started by a test stops with the
// box's text (exit code kUnexpectedMessageBoxExit) instead of waiting for a click. A test
// that expects boxes from a program it starts lists their answers, in turn, in
// ORVO_MESSAGEBOX_ANSWERS ("yes,ok": ok cancel abort retry ignore yes no); each box so
// answered is written to stderr as: Message box "<caption>": <text> -> <answer>. A box
// beyond the list, or one without the listed button, counts as unexpected.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform_core_export.h"

class QObject;

namespace platform {

// Buttons (the low four bits of the type).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;
// Modality and placement.
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr int kUnexpectedMessageBoxExit = 70;

struct MessageBoxRequest {
  QObject* owner = nullptr;  // the owner window, or null
  QString text;
  QString caption;
  unsigned type = MB_OK;
  unsigned helpId = 0;  // the help prompt id given with the box (0 = none)
};

// The buttons of a type in the order they are shown (IDOK, IDCANCEL ...).
PLATFORM_CORE_EXPORT std::vector<int> messageBoxButtons(unsigned type);
// The answer Enter gives: the button chosen by MB_DEFBUTTONn (the first when out of range).
PLATFORM_CORE_EXPORT int messageBoxDefaultAnswer(unsigned type);
PLATFORM_CORE_EXPORT bool isMessageBoxAnswer(unsigned type, int answer);
// The answer Escape (or closing the box) gives: IDCANCEL when there is a Cancel button,
// IDOK for a box with OK alone, else 0: Escape does nothing and the box stays.
PLATFORM_CORE_EXPORT int messageBoxEscapeAnswer(unsigned type);

// Shows the box and gives the button chosen.
PLATFORM_CORE_EXPORT int MessageBox(QObject* owner, const QString& text, const QString& caption,
                                    unsigned type = MB_OK);
// The application's box: its caption is the application caption (below).
PLATFORM_CORE_EXPORT int AfxMessageBox(const QString& text, unsigned type = MB_OK, unsigned helpId = 0);
// The same with the text of a string id (resources.h LoadString).
PLATFORM_CORE_EXPORT int AfxMessageBox(uint32_t stringId, unsigned type = MB_OK, unsigned helpId = 0);

// The caption of AfxMessageBox; returns the previous one. Starts as the application name.
PLATFORM_CORE_EXPORT QString setApplicationCaption(const QString& caption);
PLATFORM_CORE_EXPORT QString applicationCaption();

// A beep of the given kind (0xFFFFFFFF = simple beep, or an MB_ICON value).
PLATFORM_CORE_EXPORT void MessageBeep(unsigned type);

// Hooks. An answerer decides every box while it is installed; the presenter shows real
// boxes otherwise (installed by orvo_platform_ui). Each setter returns the previous hook.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
using MessageBeepHook = std::function<void(unsigned type)>;
PLATFORM_CORE_EXPORT MessageBoxHook setMessageBoxAnswerer(MessageBoxHook answerer);
PLATFORM_CORE_EXPORT MessageBoxHook setMessageBoxPresenter(MessageBoxHook presenter);
PLATFORM_CORE_EXPORT MessageBeepHook setMessageBeepObserver(MessageBeepHook observer);
PLATFORM_CORE_EXPORT MessageBeepHook setMessageBeepPresenter(MessageBeepHook presenter);

}  // namespace platform
