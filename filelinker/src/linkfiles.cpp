/*
 * Turns the link list and the record log into bytes and back, without touching files or the shared
 * state. Both forms start with a count that governs how many elements are read. The decoders
 * append element by element and stop at the first error, so what was read before the damage stays
 * with the caller, who has to pass an empty container to get the contents of the bytes alone.
 */
#include "linkfiles.h"

#include "platform/archive.h"

namespace filelinker {

QByteArray encodeLinks(const LinkList& links) {
  platform::ArchiveWriter ar;
  ar.writeCount(static_cast<uint32_t>(links.size()));
  for (const auto& link : links) {
    ar.writeObjectTag(QByteArray(CSubInfo::kClassName), CSubInfo::kSchema);
    link->Serialize(ar);
  }
  return ar.data();
}

ReadResult decodeLinks(const QByteArray& bytes, LinkList* links, QString* error) {
  platform::ArchiveReader ar(bytes);
  // The count is not checked against the size: the links before the damage are kept,
  // one by one, and nothing is reserved for the count.
  const uint32_t count = ar.readCount(0);
  if (!ar.ok()) {
    if (error) *error = ar.errorString();
    return ReadEmpty;
  }
  if (count == 0) return ReadEmpty;
  for (uint32_t i = 0; i < count; ++i) {
    const platform::ArchiveReader::ObjectTag tag = ar.readObjectTag();
    if (ar.ok() && tag.className != CSubInfo::kClassName)
      ar.fail(QStringLiteral("an object of the unknown class '%1' at offset %2")
                  .arg(QString::fromLatin1(tag.className))
                  .arg(ar.position()));
    // A link joins the list only after it has been read whole. With a count of 5 and damage inside
    // the third link, two are kept and the answer is ReadDamaged.
    auto link = std::make_unique<CSubInfo>();
    if (!ar.ok() || !link->Serialize(ar, tag.schema)) break;
    links->push_back(std::move(link));
  }
  if (ar.ok()) return ReadComplete;
  if (error) *error = ar.errorString();
  return ReadDamaged;
}

QByteArray encodeRecordLog(const std::vector<uint32_t>& ids) {
  platform::ArchiveWriter ar;
  ar.writeCount(static_cast<uint32_t>(ids.size()));
  for (uint32_t id : ids) ar.writeU32(id);
  return ar.data();
}

ReadResult decodeRecordLog(const QByteArray& bytes, std::vector<uint32_t>* ids, QString* error) {
  platform::ArchiveReader ar(bytes);
  const uint32_t count = ar.readCount(0);
  if (!ar.ok()) {
    if (error) *error = ar.errorString();
    return ReadEmpty;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = ar.readU32();
    // The check comes before the append, so the value of a failed read never enters the log.
    if (!ar.ok()) break;
    ids->push_back(id);
  }
  // Damage at the very first id answers ReadDamaged with no ids added; SubLogLoadRecordList turns
  // that into ReadEmpty.
  if (ar.ok()) return count == 0 ? ReadEmpty : ReadComplete;
  if (error) *error = ar.errorString();
  return ReadDamaged;
}

}  // namespace filelinker
