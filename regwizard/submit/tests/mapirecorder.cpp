// A mail library for tests: its MAPISendMail keeps what it was given and answers the
// result the test set. The test reaches the record through the library's other exports
// (the same loaded copy the wizard uses).
#include <string>
#include <vector>

#include <mapi32/mapi.h>

#define RECORDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Sent {
  std::string subject, body, type, date, originator, recipientName, recipientAddress;
  unsigned recipientClass = 99, recipients = 0, files = 0, flags = 0;
};

std::vector<Sent> sent;
unsigned answer = 0;

std::string text(const char* s) { return s ? s : ""; }

}  // namespace

RECORDER_EXPORT mapi32::ULONG MAPISendMail(mapi32::LHANDLE, mapi32::ULONG_PTR, mapi32::MapiMessage* message,
                                           mapi32::FLAGS flags, mapi32::ULONG) {
  Sent s;
  s.subject = text(message->lpszSubject);
  s.body = text(message->lpszNoteText);
  s.type = text(message->lpszMessageType);
  s.date = text(message->lpszDateReceived);
  s.originator = message->lpOriginator ? text(message->lpOriginator->lpszName) : "<none>";
  s.recipients = message->nRecipCount;
  if (message->nRecipCount > 0) {
    s.recipientName = text(message->lpRecips[0].lpszName);
    s.recipientAddress = text(message->lpRecips[0].lpszAddress);
    s.recipientClass = message->lpRecips[0].ulRecipClass;
  }
  s.files = message->nFileCount;
  s.flags = flags;
  sent.push_back(s);
  return answer;
}

RECORDER_EXPORT void RecorderSetAnswer(unsigned result) { answer = result; }
RECORDER_EXPORT int RecorderCount() { return static_cast<int>(sent.size()); }
RECORDER_EXPORT void RecorderClear() { sent.clear(); }
// Field i of the last message: subject, body, type, date, originator, recipient name,
// recipient address; then the recipient class, recipients, files and flags as text.
RECORDER_EXPORT const char* RecorderField(int i) {
  static std::string value;
  if (sent.empty()) return "";
  const Sent& s = sent.back();
  const std::string fields[] = {s.subject,
                                s.body,
                                s.type,
                                s.date,
                                s.originator,
                                s.recipientName,
                                s.recipientAddress,
                                std::to_string(s.recipientClass),
                                std::to_string(s.recipients),
                                std::to_string(s.files),
                                std::to_string(s.flags)};
  value = i >= 0 && i < 11 ? fields[i] : std::string();
  return value.c_str();
}
