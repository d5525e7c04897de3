/*
 * Converts between CMessage and the handheld's mail record, and reads the filter and signature
 * preferences. A record is six bytes of date, time and flags in big-endian order, followed by
 * eight zero-ended texts in code page 1252. RecordToMessage and MessageToRecord must agree on this
 * layout, so a change to one needs the same change in the other. When a message is too big,
 * packText shortens texts or puts a note in their place.
 */
#include "mailconduit/recordformat.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "mailconduit/addresstext.h"
#include "mailconduit/mailtexts.h"
#include "platform/byteorder.h"
#include "platform/codepage.h"
#include "platform/localtime.h"

namespace mailconduit {

namespace {

constexpr int kMaxWordLength = 1023;

// The zero-ended texts from `offset` on, never past the data: a text without its zero
// ends at the data's end, and texts past the end are empty.
QList<QByteArray> unpackTexts(const QByteArray& data, qsizetype offset, int count) {
  // The list always gets `count` entries, so callers can index it without checking.
  QList<QByteArray> texts;
  for (int i = 0; i < count; ++i) {
    if (offset >= data.size()) {
      texts.append(QByteArray());
      continue;
    }
    qsizetype end = data.indexOf('\0', offset);
    if (end < 0) end = data.size();
    texts.append(data.mid(offset, end - offset));
    offset = end + 1;
  }
  return texts;
}

QString fromHandheld(const QByteArray& bytes) { return platform::fromCp1252(bytes); }

// NextListItem takes each item off `rest`, which is what ends the loop. Empty items, as from
// doubled separators, add no recipient.
void addList(CMessage& m, int32_t kind, const QString& list) {
  QString rest = list;
  while (!rest.isEmpty()) {
    const QString item = NextListItem(&rest);
    if (item.isEmpty()) continue;
    m.addRecipient(kind, NamePart(item), CanonicalAddress(item));
  }
}

QString withoutCarriageReturns(QString text) {
  text.remove(QLatin1Char('\r'));
  return text;
}

// Puts one text into the record at *pos within `room` bytes; true when it had to be cut
// or replaced. `note` replaces an address list that does not fit.
bool packText(QByteArray& buffer, qsizetype* pos, const QByteArray& text, qsizetype room,
              const QByteArray* note) {
  // The end zero counts too: a text of 10 bytes needs a room of 11.
  const qsizetype need = text.size() + 1;
  if (need <= room) {
    std::memcpy(buffer.data() + *pos, text.constData(), size_t(text.size()));
    buffer[*pos + text.size()] = '\0';
    *pos += need;
    return false;
  }
  // No room for any text: just the end zero is written, and only inside the buffer. The position
  // still moves on, so the next text gets its own place.
  if (room <= 1) {
    if (*pos < buffer.size()) buffer[*pos] = '\0';
    *pos += 1;
    return true;
  }
  if (note) {
    // The note may itself be cut. With a 20-byte note and a room of 10, n is 9: nine bytes are
    // copied and the last is overwritten by the zero, leaving eight.
    const qsizetype n = std::min<qsizetype>(note->size() + 1, room - 1);
    std::memcpy(buffer.data() + *pos, note->constData(), size_t(std::min<qsizetype>(n, note->size())));
    buffer[*pos + n - 1] = '\0';
    *pos += n;
    return true;
  }
  std::memcpy(buffer.data() + *pos, text.constData(), size_t(room - 1));
  buffer[*pos + room - 1] = '\0';
  *pos += room;
  return true;
}

}  // namespace

CStdMailRecordFormat::CStdMailRecordFormat(std::function<QString()> userAccount, std::function<void()> yield)
    : userAccount_(std::move(userAccount)), yield_(std::move(yield)) {}

// Fills m from a handheld record. A deleted record stops early with just its id, category and
// state set, and deletion wins over modification when both bits are set.
int CStdMailRecordFormat::RecordToMessage(const CFilter&, CMessage& m, const MailRecord& record) {
  m.recordId = record.id;
  m.category = record.category;
  m.handheldState = kUnchanged;
  m.onHandheld = 1;
  if (record.attributes & 0x40) m.handheldState = kModifiedOnHandheld;
  if (record.attributes & 0x80) {
    m.handheldState = kDeletedOnHandheld;
    return 0;
  }
  const QByteArray& d = record.data;
  // The texts are subject, sender, the three recipient lists, two that are not used here, and the
  // body at index 7.
  const QList<QByteArray> t = unpackTexts(d, 6, 8);
  m.subject = fromHandheld(t[0]).remove(QLatin1Char('\n'));
  m.body = ReplaceAll(fromHandheld(t[7]), QStringLiteral("\n"), QStringLiteral("\r\n"), yield_);
  // Shorter data has no complete header, so date and flags keep the values m came with.
  if (d.size() >= 6) {
    const uint16_t date = platform::readBE<uint16_t>(d.constData());
    if (date != 0) {
      // Seven bits of year from 1904, four of month, five of day: 0xF065 gives 120, 3 and 5, which
      // is 5 March 2024.
      int year = (date >> 9) + 1904;
      int month = (date >> 5) & 0x0F;
      int day = date & 0x1F;
      if (year < 1970) year = 1970;
      // Four bits can hold 0 and 13 to 15, and a day can be 0, so both are brought into range
      // before the time is built.
      month = std::clamp(month, 1, 12);
      day = std::clamp(day, 1, 31);
      // This t hides the list of texts just inside the block; the t[1] further down is the list
      // again.
      const platform::TimeValue t = platform::makeLocal(year, month, day, uchar(d[2]), uchar(d[3]), 0);
      m.date = uint32_t(std::max<platform::TimeValue>(t, 0));
    }
    const uint16_t flags = platform::readBE<uint16_t>(d.constData() + 4);
    m.readOnHandheld = (flags >> 15) & 1;
    m.signature = (flags >> 14) & 1;
    m.confirmRead = (flags >> 13) & 1;
    m.confirmDelivery = (flags >> 12) & 1;
    m.priority = (flags >> 10) & 3;
  }
  const QString from = fromHandheld(t[1]);
  m.senderAddress = CanonicalAddress(from);
  m.senderName = NamePart(from);
  addList(m, 1, fromHandheld(t[2]));
  addList(m, 2, fromHandheld(t[3]));
  addList(m, 3, fromHandheld(t[4]));
  return 0;
}

// Returns -1 without a record, 1 when a text had to be cut or replaced for lack of space, and
// otherwise 0. Shortening the body to the filter's limit does not count as such a cut.
int CStdMailRecordFormat::MessageToRecord(const CFilter& filter, CMessage& m, MailRecord* record) {
  if (!record) return -1;
  record->id = m.recordId;
  record->category = m.category;
  record->attributes = 0;
  QByteArray buffer(kRecordBufferSize, '\0');

  uint16_t date = 0, time = 0;
  if (m.date != 0) {
    const platform::LocalParts p = platform::splitLocal(platform::TimeValue(m.date));
    date = uint16_t(((p.year - 1904) & 0x7F) << 9 | (p.month & 0x0F) << 5 | (p.day & 0x1F));
    // The hour goes into the high byte, so 9:07 is stored as 0x0907 and read back as bytes 2 and
    // 3.
    time = uint16_t(p.hour << 8 | p.minute);
  }

  const QByteArray subject = platform::toCp1252(withoutCarriageReturns(m.subject));
  const QByteArray from = platform::toCp1252(FormatAddress(m.senderAddress, m.senderName));
  QStringList lists[3];
  for (int i = 0; i < m.recipients.Count(); ++i) {
    const CRecipient* r = m.recipients.At(i);
    if (r->kind >= 1 && r->kind <= 3) lists[r->kind - 1] << FormatAddress(r->address, r->name);
  }
  const QByteArray to = platform::toCp1252(lists[0].join(QLatin1Char('\n')));
  const QByteArray copy = platform::toCp1252(lists[1].join(QLatin1Char('\n')));
  const QByteArray blind = platform::toCp1252(lists[2].join(QLatin1Char('\n')));
  QString bodyText = ReplaceAll(m.body, QStringLiteral("\r"), QString(), yield_);
  // The limit counts characters after carriage returns are gone, and the note comes on top: a
  // limit of 4000 gives 4000 characters plus the note.
  if (bodyText.size() > filter.truncation) {
    bodyText = bodyText.left(std::max(filter.truncation, 0)) + mailText(text::kTruncatedNote);
    // Changes the caller's message, so that FindByEnvelope later compares just the beginning of
    // the body.
    m.cutOnHandheld = 1;
  }
  const QByteArray body = platform::toCp1252(bodyText);

  uint16_t flags = 0;
  if (m.readOnHandheld) flags |= 1u << 15;
  if (m.signature) flags |= 1u << 14;
  if (m.confirmRead) flags |= 1u << 13;
  if (m.confirmDelivery) flags |= 1u << 12;
  flags |= uint16_t((m.priority & 3) << 10);
  const QString account = userAccount_ ? userAccount_().toLower() : QString();
  if (!account.isEmpty()) {
    bool found = false;
    // Goes through the kinds in order, so a direct recipient wins over a copy. The kind less one
    // lands in bits 8 and 9: a copy gives 0x0100, and no match leaves 0, the same as a direct one.
    for (int kind = 1; kind <= 3 && !found; ++kind) {
      for (int i = 0; i < m.recipients.Count(); ++i) {
        const CRecipient* r = m.recipients.At(i);
        if (r->kind == kind && r->address.toLower().contains(account)) {
          flags |= uint16_t((kind - 1) << 8);
          found = true;
          break;
        }
      }
    }
  }
  platform::writeBE(buffer.data(), date);
  platform::writeBE(buffer.data() + 2, time);
  platform::writeBE(buffer.data() + 4, flags);

  const QByteArray note = platform::toCp1252(mailText(text::kFieldTooLarge));
  const qsizetype n = note.size() + 1;
  const qsizetype b = body.size();
  qsizetype pos = 6;
  int answer = 0;
  auto put = [&](const QByteArray& text, qsizetype room, bool replace, bool counts) {
    if (packText(buffer, &pos, text, room, replace ? &note : nullptr) && counts) answer = 1;
  };
  // Each room holds back the body and space for the notes of the address lists. With n 20, b 1000
  // and pos 6, the subject may take 32764 - 60 - 1000 - 6 = 31698 bytes.
  put(subject, 32764 - 3 * n - b - pos, false, true);
  put(from, 32764 - 3 * n - b - pos, false, true);
  put(to, 32764 - 3 * n - b - pos, true, true);
  put(copy, 32764 - 2 * n - b - pos, true, true);
  // A blind copy list that is replaced by the note does not change the answer.
  put(blind, 32764 - n - b - pos, true, false);
  // These two empty texts fill indexes 5 and 6, so that the body lands at index 7, where
  // RecordToMessage looks for it.
  put(QByteArray(), 32765 - b - pos, false, true);
  put(QByteArray(), 32766 - b - pos, false, true);
  if (b + 1 > 32767 - pos) {
    packText(buffer, &pos, body, 32767 - pos, nullptr);
    buffer[32766] = '\0';
    answer = 1;
  } else {
    packText(buffer, &pos, body, 32767 - pos, nullptr);
  }
  // The 15 covers the six header bytes, the eight end zeros and one more byte. The sum uses the
  // uncut lengths, so it is capped at the buffer size.
  const qsizetype size = std::min<qsizetype>(
      subject.size() + from.size() + to.size() + copy.size() + blind.size() + b + 15, kRecordBufferSize);
  record->data = buffer.left(size);
  return answer;
}

// Each setting is read only when its bytes are there, otherwise the filter keeps its value. Words
// are added to those already in the filter, so it should start without any.
int CStdMailRecordFormat::PreferencesToFilter(CFilter& filter, const QByteArray& p) {
  if (p.size() >= 1) filter.mode = uchar(p[0]);
  if (p.size() >= 2) filter.highPriority = uchar(p[1]);
  // A stored 2 covers both word modes, and the third byte tells them apart. A preference too short
  // to have it means ignoring.
  if (filter.mode == 2) filter.mode = (p.size() >= 3 && p[2] != 0) ? kModeRetrieveWords : kModeIgnoreWords;
  if (p.size() >= 6) filter.truncation = platform::readBE<uint16_t>(p.constData() + 4);
  const QList<QByteArray> texts = unpackTexts(p, 6, 3);
  for (int kind = 0; kind < 3; ++kind) {
    const QString words = platform::fromCp1252(texts[kind]);
    for (const QString& piece :
         words.split(QRegularExpression(QStringLiteral("[\\n,; ]")), Qt::SkipEmptyParts)) {
      const QString lower = piece.toLower();
      // Such short words would match nearly every message. From "Bob, the sales" two words remain,
      // Bob and sales, and the count of their kind rises by 2.
      if (lower == u"the" || lower == u"and" || lower == u"or" || lower == u"a") continue;
      auto w = std::make_unique<CFilterType>();
      w->kind = kind;
      w->word = piece.left(kMaxWordLength);
      filter.words.Append(std::move(w));
      // PassesFilter takes a kind with a count of 0 as already matched, so the counts must follow
      // the list exactly.
      ++filter.counts[kind];
    }
  }
  return 0;
}

// The signature starts at the first byte, with no header before it, and runs to the first zero or
// the end of the data.
QString CStdMailRecordFormat::SignatureText(const QByteArray& preference) {
  return platform::fromCp1252(unpackTexts(preference, 0, 1).value(0));
}

}  // namespace mailconduit
