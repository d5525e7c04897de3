#include <cstdio>
#include <string>
#include <string_view>

#include "platform/logtext.h"
#include "synclog/synclog.h"

namespace synclog {

namespace {

bool isIntegral(const QVariant& v) {
  return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong;
}

// Pads a text to the width, on the left unless the '-' flag asks otherwise.
QString pad(const QString& text, int width, bool left) {
  if (text.size() >= width) return text;
  const QString fill(width - text.size(), QLatin1Char(' '));
  return left ? text + fill : fill + text;
}

}  // namespace

QString formatEntry(const char* format, std::initializer_list<Arg> args) {
  QString out;
  if (!format) return out;
  const Arg* next = args.begin();
  const char* p = format;
  const char* plainStart = p;
  auto flushPlain = [&](const char* end) { out += QString::fromUtf8(plainStart, end - plainStart); };
  while (*p) {
    if (*p != '%') {
      ++p;
      continue;
    }
    flushPlain(p);
    const char* start = p++;
    if (*p == '%') {
      out += QLatin1Char('%');
      plainStart = ++p;
      continue;
    }
    std::string flags;
    while (*p && std::string_view("-+ 0#").find(*p) != std::string_view::npos) {
      if (flags.find(*p) == std::string::npos) flags += *p;
      ++p;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = qMin(255, width * 10 + (*p++ - '0'));
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      while (*p >= '0' && *p <= '9') precision = qMin(255, precision * 10 + (*p++ - '0'));
    }
    while (*p && std::string_view("hlzjLqt").find(*p) != std::string_view::npos) ++p;
    const char conv = *p;
    if (!conv || std::string_view("diuxXocsfeEgG").find(conv) == std::string_view::npos) {
      // Not a conversion we know: keep the text as written.
      plainStart = start;
      if (*p) ++p;
      flushPlain(p);
      plainStart = p;
      continue;
    }
    ++p;
    plainStart = p;
    if (next == args.end()) {
      out += QString::fromUtf8(start, p - start);
      continue;
    }
    const QVariant& v = (next++)->value();
    const bool left = flags.find('-') != std::string::npos;
    const bool numeric = std::string_view("diuxXo").find(conv) != std::string_view::npos;
    const bool floating = std::string_view("feEgG").find(conv) != std::string_view::npos;
    char buf[600];
    // '#' is only defined for the octal, hexadecimal and floating conversions.
    if (std::string_view("oxXfeEgG").find(conv) == std::string_view::npos) std::erase(flags, '#');
    std::string spec = "%" + flags;
    if (width > 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    if (numeric && isIntegral(v)) {
      // The argument is widened to 64 bits and the conversion says so, whatever length
      // letters the format had.
      if (conv == 'd' || conv == 'i') {
        spec += "lld";
        std::snprintf(buf, sizeof buf, spec.c_str(), v.toLongLong());
      } else {
        spec += "ll";
        spec += conv;
        std::snprintf(buf, sizeof buf, spec.c_str(), v.toULongLong());
      }
      out += QString::fromUtf8(buf);
    } else if (floating && (isIntegral(v) || v.typeId() == QMetaType::Double)) {
      spec += conv;
      std::snprintf(buf, sizeof buf, spec.c_str(), v.toDouble());
      out += QString::fromUtf8(buf);
    } else if (conv == 'c' && isIntegral(v)) {
      out += pad(QString(QChar(char32_t(v.toLongLong() & 0xFF))), width, left);
    } else {
      // A text argument comes from outside the format (a name, a record, a message):
      // its control characters are escaped, so it stays within its line.
      QString text = v.typeId() == QMetaType::Double    ? QString::number(v.toDouble())
                     : v.typeId() == QMetaType::QString ? platform::escapeControls(v.toString())
                                                        : v.toString();
      if (conv == 's' && precision >= 0) text.truncate(precision);
      out += pad(text, width, left);
    }
  }
  flushPlain(p);
  return out;
}

}  // namespace synclog
