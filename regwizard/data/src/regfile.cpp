/*
 * Keeps registration answers in a binary file of typed records: one default field list plus one
 * list for each manufacturer and product pair. load() reads the bytes and parse() sorts the fields
 * into those lists; remember() merges new answers and save() writes everything back through
 * serialise(). Damage noted while reading is held in damage_, and save() then puts a copy of the
 * old file aside before replacing it. The product looked up last is written as the status code,
 * which check() compares after a later load.
 */
#include "regwizard/data/regfile.h"

#include <platform/atomicfile.h>
#include <platform/bytes.h>
#include <platform/paths.h>
#include <QFile>
#include <QFileInfo>

#include "logging.h"

namespace regwizard::data {
namespace {

constexpr qsizetype kHeadSize = 4;
constexpr qsizetype kCodeSize = 4;
constexpr char kManufacturerTag[] = "MFGR";
constexpr char kProductTag[] = "PROD";

// A code or tag as the file holds it: exactly four bytes, zero-padded.
QByteArray fourBytes(QByteArrayView text) {
  QByteArray code = text.first(std::min(text.size(), kCodeSize)).toByteArray();
  code.append(kCodeSize - code.size(), '\0');
  return code;
}

// A code read from the file as a field value: without its zero padding.
QByteArray codeValue(QByteArrayView code) {
  qsizetype n = code.size();
  while (n > 0 && code[n - 1] == '\0') --n;
  return code.first(n).toByteArray();
}

// The length counts these four head bytes too, so a record without a body has length 4.
void writeHead(platform::ByteWriter& out, uint16_t type, qsizetype length) {
  out.u16(type);
  out.u16(static_cast<uint16_t>(length));
}

void writeFields(platform::ByteWriter& out, const FieldList& list) {
  for (const Field& field : list) {
    // The 8 is the head plus the four-byte tag: FNAM with the value Pat makes a record of 11
    // bytes.
    writeHead(out, RegFile::kFieldRecord, 8 + field.value().size());
    out.bytes(fourBytes(field.tag()));
    out.bytes(field.value());
  }
}

}  // namespace

// Lengths include the head: a field needs its tag (4 + 4), a format its number (4 + 2), a product
// start two codes (4 + 8), a status its code and 16 further bytes (4 + 20). parse() slices bodies
// without further checks, so lowering a value here would let it slice past a body's end.
int RegFile::minimumLength(uint16_t type) {
  switch (type) {
    case kFieldRecord:
      return 8;
    case kFormatRecord:
      return 6;
    case kProductStart:
      return 12;
    case kStatusRecord:
      return 24;
    default:
      return static_cast<int>(kHeadSize);
  }
}

QString RegFile::defaultPath() { return platform::dataHome() + QStringLiteral("/Enrolix.dat"); }

RegFile::RegFile(QString path) : SmartFile(std::move(path)) {}

// A missing file is created empty, which parse() accepts as a file with no records. save() does
// not create the file, so this has to succeed before a first save.
bool RegFile::open() {
  if (exists()) return true;
  QString error;
  if (!platform::makePrivateFolder(QFileInfo(path()).absolutePath(), &error) ||
      !platform::writeFileAtomically(path(), {}, &error)) {
    qCWarning(lcData) << "The data file cannot be created:" << error;
    return false;
  }
  return exists();
}

// Keeps the first reason noted since damage_ was last cleared. A non-empty damage_ is also what
// makes save() put a copy aside.
void RegFile::walkEnds(qsizetype offset, const QString& why) {
  if (damage_.isEmpty()) damage_ = QStringLiteral("%1, offset %2: %3").arg(path()).arg(offset).arg(why);
  qCWarning(lcData).noquote() << "The data file's records end early:" << damage_;
}

bool RegFile::load() {
  QFile file(path());
  if (!file.open(QIODevice::ReadOnly)) {
    // Parsing nothing drops whatever an earlier load left in the lists. A file that is missing is
    // not damage; one that exists but cannot be opened is.
    parse({});
    if (file.exists()) walkEnds(0, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    return false;
  }
  // One byte more than the limit is asked for, so that a file of exactly kMaxBytes can be told
  // from a longer one.
  const QByteArray bytes = file.read(kMaxBytes + 1);
  if (bytes.size() <= kMaxBytes) return parse(bytes);
  parse(QByteArrayView(bytes).first(kMaxBytes));
  // The cut may fall inside a record, and parse() then notes that as the damage. It is cleared so
  // that walkEnds() records the real cause, the file's length.
  damage_.clear();
  walkEnds(kMaxBytes,
           QStringLiteral("the file is longer than %1 bytes; the rest is not read").arg(kMaxBytes));
  return false;
}

// Starts from empty lists and stops at the first record that does not fit, keeping what came
// before it. currentCode_ is left alone, since it tells what this object looked up and not what
// the file holds.
bool RegFile::parse(QByteArrayView bytes) {
  damage_.clear();
  defaultList_.removeAll();
  products_.clear();
  storedCode_.reset();
  format_ = 0;
  // Field records carry no product of their own: they go to the list that the latest product start
  // or end record selected.
  FieldList* current = &defaultList_;
  platform::ByteReader reader(bytes.data(), bytes.size());
  while (!reader.atEnd()) {
    const qsizetype offset = reader.offset();
    if (reader.remaining() < kHeadSize) {
      walkEnds(offset, QStringLiteral("%1 bytes are left, too few for a record").arg(reader.remaining()));
      return false;
    }
    const uint16_t type = reader.u16();
    const uint16_t length = reader.u16();
    // The lower bound comes first because a length below 4 would make the body size negative, and
    // a length of 0 would not move the walk on.
    if (length < kHeadSize || length - kHeadSize > reader.remaining()) {
      walkEnds(offset, QStringLiteral("a record of %1 bytes does not fit in the file").arg(length));
      return false;
    }
    if (length < minimumLength(type)) {
      walkEnds(offset, QStringLiteral("a record of type %1 has %2 bytes, fewer than its %3")
                           .arg(type)
                           .arg(length)
                           .arg(minimumLength(type)));
      return false;
    }
    const QByteArrayView body(reader.view(length - kHeadSize), length - kHeadSize);
    switch (type) {
      case kFieldRecord:
        current->set(body.first(4), body.sliced(4));
        break;
      case kFormatRecord:
        format_ = platform::ByteReader(body.data(), body.size()).u16();
        break;
      case kProductStart: {
        const QByteArray manufacturer = fourBytes(body.first(4));
        const QByteArray product = fourBytes(body.sliced(4, 4));
        // A pair that starts a second time continues its existing list, so later fields overwrite
        // earlier ones with the same tag.
        current = findProduct(manufacturer, product);
        if (!current) {
          // Each list is allocated by itself, so current and references handed out by
          // productList() stay valid when products_ grows.
          products_.push_back(std::make_unique<FieldList>());
          current = products_.back().get();
          current->set(kManufacturerTag, codeValue(manufacturer));
          current->set(kProductTag, codeValue(product));
        }
        break;
      }
      case kProductEnd:
        current = &defaultList_;
        break;
      case kStatusRecord:
        storedCode_ = body.first(kCodeSize).toByteArray();
        break;
      default:
        break;  // a type this version does not know: passed over
    }
  }
  return true;
}

// Stored values have lost their zero padding, so they are padded again before the comparison; both
// arguments must already be four bytes long.
FieldList* RegFile::findProduct(const QByteArray& manufacturer, const QByteArray& product) {
  for (const auto& list : products_) {
    const FieldList::Found m = list->find(kManufacturerTag);
    const FieldList::Found p = list->find(kProductTag);
    if (m.field && p.field && fourBytes(m.field->value()) == manufacturer &&
        fourBytes(p.field->value()) == product)
      return list.get();
  }
  return nullptr;
}

// Finds or creates the list, and as a side effect makes this product the current one for check()
// and the next save. Even a lookup meant just for reading changes the status that gets written.
FieldList& RegFile::productList(QByteArrayView manufacturer, QByteArrayView product) {
  const QByteArray m = fourBytes(manufacturer);
  const QByteArray p = fourBytes(product);
  currentCode_ = p;
  if (FieldList* found = findProduct(m, p)) return *found;
  products_.push_back(std::make_unique<FieldList>());
  FieldList& list = *products_.back();
  list.set(kManufacturerTag, manufacturer);
  list.set(kProductTag, product);
  return list;
}

// False until both a status record has been loaded and a product looked up. save() does not update
// storedCode_, so the comparison is with the last load.
bool RegFile::check() const { return storedCode_ && currentCode_ && *storedCode_ == *currentCode_; }

std::vector<const FieldList*> RegFile::productLists() const {
  std::vector<const FieldList*> lists;
  for (const auto& list : products_) lists.push_back(list.get());
  return lists;
}

// The answers are merged in memory first and stay there even when the save fails. Without both
// codes in headerFields no product list is touched.
bool RegFile::remember(const FieldList& pageValues, const FieldList& headerFields) {
  defaultList_.merge(pageValues);
  const FieldList::Found m = headerFields.find(kManufacturerTag);
  const FieldList::Found p = headerFields.find(kProductTag);
  if (m.field && p.field) productList(m.field->value(), p.field->value()).merge(headerFields);
  return save();
}

void RegFile::prefill(FieldList& pageValues) {
  // The result is not needed: after damage, the fields read before it still fill the page. Stored
  // values replace those already in pageValues.
  load();
  pageValues.merge(defaultList_);
}

QByteArray RegFile::serialise() const {
  platform::ByteWriter out;
  writeHead(out, kFormatRecord, 6);
  out.u16(kFormat);
  writeHead(out, kStatusRecord, 24);
  // With no product looked up the code is written as four zero bytes.
  out.bytes(fourBytes(currentCode_.value_or(QByteArray())));
  out.zeros(16);
  for (const auto& list : products_) {
    const FieldList::Found m = list->find(kManufacturerTag);
    const FieldList::Found p = list->find(kProductTag);
    // A product start record needs both codes, so a list lacking one is left out.
    if (!m.field || !p.field) continue;
    writeHead(out, kProductStart, 12);
    out.bytes(fourBytes(m.field->value()));
    out.bytes(fourBytes(p.field->value()));
    writeFields(out, *list);
    writeHead(out, kProductEnd, 4);
  }
  writeFields(out, defaultList_);
  return out.take();
}

bool RegFile::keepDamagedCopy() {
  // One copy per object is enough: after the first save the file on disk is the repaired one, and
  // copying again would overwrite the damaged original.
  if (damage_.isEmpty() || damagedCopyKept_) return true;
  QByteArray old;
  QString error;
  const QString copy = path() + QStringLiteral(".bad");
  // If the old bytes cannot be read or copied, false stops save(), so the damaged file stays in
  // place.
  if (!platform::readWholeFile(path(), &old, &error) || !platform::writeFileAtomically(copy, old, &error)) {
    qCWarning(lcData) << "The damaged data file is not saved over: it cannot be kept as" << copy << ":"
                      << error;
    return false;
  }
  qCWarning(lcData) << "The damaged data file is kept as" << copy;
  damagedCopyKept_ = true;
  return true;
}

bool RegFile::save() {
  // exists() has to run first, because it is what refreshes the answer writable() gives.
  if (!exists() || !writable()) {
    qCInfo(lcData) << "The data file" << path() << "is not saved: it is missing or read-only";
    return false;
  }
  if (!keepDamagedCopy()) return false;
  QString error;
  if (!platform::writeFileAtomically(path(), serialise(), &error)) {
    qCWarning(lcData) << "The data file cannot be saved:" << error;
    return false;
  }
  return true;
}

}  // namespace regwizard::data
