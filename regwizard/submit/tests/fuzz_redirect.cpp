// Fuzz target: any bytes as the service's answer at the redirect location. The host and
// path come from inside the answer, the path starts at its "/" and holds no line end,
// and the FTP address made of them escapes every byte it must.
#include <cstdint>
#include <cstdlib>

#include "regwizard/submit/internet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace regwizard::submit;
  const QByteArrayView answer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::optional<Redirect> redirect = parseRedirect(answer);
  if (!redirect) return 0;
  if (redirect->host.size() + redirect->path.size() > answer.size()) std::abort();
  if (!redirect->path.startsWith('/') || redirect->path.contains('\r') || redirect->path.contains('\n'))
    std::abort();
  const QByteArray address = ftpAddress(redirect->host, redirect->path);
  for (char c : address.mid(6 + redirect->host.size())) {
    if (c == ' ' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80) std::abort();
  }
  return 0;
}
