/*
 * Holds the lists of recipients, messages and filter words, and decides which messages a filter
 * lets through. The lists own their items and hand out plain pointers, which end when the item is
 * replaced or removed. The Find methods go through the list from the front and return the first
 * match or null, comparing by id, by date and subject, or by content.
 */
#include "mailconduit/message.h"

namespace mailconduit {

CRecipient* CRecipientMgr::At(int position) const {
  return position >= 0 && position < Count() ? items_[size_t(position)].get() : nullptr;
}

// Leaves *position on the item found, so the caller must add one before asking again or it gets
// the same item.
CRecipient* CRecipientMgr::NextOfKind(int* position, int32_t kind) const {
  for (; *position < Count(); ++*position) {
    if (items_[size_t(*position)]->kind == kind) return items_[size_t(*position)].get();
  }
  return nullptr;
}

bool CRecipientMgr::operator==(const CRecipientMgr& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!(*At(i) == *other.At(i))) return false;
  return true;
}

// Keeps the three counters in step with the list. Other kinds are appended without being counted.
void CMessage::addRecipient(int32_t kind, const QString& name, const QString& address) {
  auto r = std::make_unique<CRecipient>();
  r->kind = kind;
  r->name = name;
  r->address = address;
  recipients.Append(std::move(r));
  if (kind == 1) ++toCount;
  if (kind == 2) ++copyCount;
  if (kind == 3) ++blindCopyCount;
}

CMessage* CMessageMgr::At(int position) const {
  return position >= 0 && position < Count() ? items_[size_t(position)].get() : nullptr;
}

// Destroys the message that was at the position. When the position is out of range, the new
// message is destroyed instead.
bool CMessageMgr::ReplaceAt(int position, std::unique_ptr<CMessage> message) {
  if (!At(position)) return false;
  items_[size_t(position)] = std::move(message);
  return true;
}

void CMessageMgr::RemoveDropped() {
  std::erase_if(items_, [](const std::unique_ptr<CMessage>& m) { return m->dropped != 0; });
}

CMessage* CMessageMgr::FindById(uint32_t recordId, int* position) const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[size_t(i)]->recordId == recordId) {
      if (position) *position = i;
      return items_[size_t(i)].get();
    }
  }
  if (position) *position = -1;
  return nullptr;
}

CMessage* CMessageMgr::FindByDesktopId(const QString& id) const {
  for (const auto& m : items_)
    if (m->desktopId == id) return m.get();
  return nullptr;
}

CMessage* CMessageMgr::FindUnlinked(const CMessage& message) const {
  for (const auto& m : items_) {
    if (m->date == message.date && m->subject == message.subject && m->desktopId.isEmpty() &&
        !m->hasReference())
      return m.get();
  }
  return nullptr;
}

// Looks for a message not yet on the handheld that has the same content. The date only has an
// upper limit: for a message dated 1000, one dated 1059 qualifies and one dated 1060 does not. The
// 64-bit sums keep late dates from wrapping.
CMessage* CMessageMgr::FindByEnvelope(const CMessage& message) const {
  for (const auto& m : items_) {
    if (m->onHandheld) continue;
    // An earlier date always qualifies.
    if (int64_t(m->date) >= int64_t(message.date) + 60) continue;
    if (m->subject != message.subject || m->senderAddress != message.senderAddress ||
        m->category != message.category)
      continue;
    if (m->body == message.body) return m.get();
    // A shortened body is compared with the same length of the full one: 100 stored characters
    // against the first 100 of 500.
    if (m->cutOnHandheld) {
      const QString cut =
          message.body.size() > m->body.size() ? message.body.left(m->body.size()) : message.body;
      if (cut == m->body) return m.get();
    }
  }
  return nullptr;
}

CFilterType* CFilterTypeMgr::At(int position) const {
  return position >= 0 && position < Count() ? items_[size_t(position)].get() : nullptr;
}

// Within a kind one matching word is enough, but each kind that has words must match. With counts
// 2, 0 and 1, that takes one of the two recipient words and the subject word. A full match passes
// in kModeRetrieveWords and fails in kModeIgnoreWords.
bool PassesFilter(const CFilter& filter, const CMessage& message) {
  switch (filter.mode) {
    case kModeAll:
      return true;
    case kModeUnreadOnly:
      return !message.readOnDesktop && !message.readOnHandheld;
    default:
      break;
  }
  if (message.priority == 0 && filter.highPriority == 1) return true;
  // Without words nothing can match, so the ignoring mode passes the message and the retrieving
  // mode does not.
  if (filter.words.Count() == 0) return filter.mode == kModeIgnoreWords;
  bool matched[3] = {filter.counts[0] == 0, filter.counts[1] == 0, filter.counts[2] == 0};
  const QString subject = message.subject.toLower();
  const QString senderName = message.senderName.toLower();
  const QString senderAddress = message.senderAddress.toLower();
  for (int i = 0; i < filter.words.Count(); ++i) {
    const CFilterType* w = filter.words.At(i);
    // The range test must come first, since kind is the index into matched.
    if (w->kind < 0 || w->kind > 2 || matched[w->kind]) continue;
    const QString word = w->word.toLower();
    if (w->kind == 0) {
      for (int r = 0; r < message.recipients.Count() && !matched[0]; ++r) {
        const CRecipient* to = message.recipients.At(r);
        if (to->kind == 1 && (to->name.toLower().contains(word) || to->address.toLower().contains(word)))
          matched[0] = true;
      }
    } else if (w->kind == 1) {
      matched[1] = senderName.contains(word) || senderAddress.contains(word);
    } else {
      matched[2] = subject.contains(word);
    }
    if (matched[0] && matched[1] && matched[2]) return filter.mode == kModeRetrieveWords;
  }
  return filter.mode == kModeIgnoreWords;
}

}  // namespace mailconduit
