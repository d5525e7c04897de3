/*
 * Finds objects by handle and takes them out of the tables, dependents first. Closing a session
 * drops its containers and books, then its messages through closeMessage, which also drops their
 * item readers. Lookups lend a pointer, null for an unknown handle, that lasts until the object is
 * closed.
 */
#include "objects.h"

#include <iterator>

namespace vim32 {

namespace {

template <typename Map, typename Owned>
void eraseOwnedBy(Map& map, Owned owner, uint32_t (*ownerOf)(const typename Map::mapped_type&)) {
  for (auto it = map.begin(); it != map.end();)
    it = ownerOf(it->second) == owner ? map.erase(it) : std::next(it);
}

}  // namespace

Objects& Objects::instance() {
  static Objects objects;
  return objects;
}

Session* Objects::session(VimSession handle) {
  const auto it = sessions.find(handle);
  return it == sessions.end() ? nullptr : it->second.get();
}

Message* Objects::message(VimMessage handle) {
  const auto it = messages.find(handle);
  return it == messages.end() ? nullptr : it->second.get();
}

void Objects::closeMessage(VimMessage handle) {
  messages.erase(handle);
  eraseOwnedBy(
      items, handle, +[](const ItemReader& i) { return i.message; });
}

void Objects::closeSession(VimSession handle) {
  eraseOwnedBy(
      containers, handle, +[](const Container& c) { return c.session; });
  eraseOwnedBy(
      books, handle, +[](const AddressBook& b) { return b.session; });
  for (auto it = messages.begin(); it != messages.end();) {
    // The handle is copied and the iterator moved on first, because closeMessage erases this
    // element and would leave the iterator dangling.
    const VimMessage m = it->first;
    ++it;
    if (messages.at(m)->session == handle) closeMessage(m);
  }
  sessions.erase(handle);
}

void Objects::closeAll() {
  items.clear();
  messages.clear();
  books.clear();
  containers.clear();
  sessions.clear();
}

}  // namespace vim32
