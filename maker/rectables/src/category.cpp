/*
 * Keeps a list of categories, each with an index, an id and a name that can also be turned into a
 * file name. The manager owns its entries and hands out bare pointers through the Find calls and
 * GetAt; these die with the entry on Delete, Reset, DeleteAllCategories or assignment. Add checks
 * a new entry, fills in an index or id not yet given and inserts it in index order, which the
 * position-by-position comparison relies on.
 */
#include "rectables/category.h"

#include <algorithm>

namespace rectables {

CCategory::CCategory(const QString& name) { SetName(name); }

CCategory::CCategory(int index, int id, const QString& name) : m_nIndex(index), m_nID(id) {
  m_strName = name.left(kMaxCategoryName);
}

void CCategory::SetName(const QString& name) {
  m_strName = name.left(kMaxCategoryName);
  m_bNameDirty = true;
}

QString CCategory::GetFileName() const {
  static const QString kUnsafe = QStringLiteral("/\\:*?\"<>|");
  QString out;
  out.reserve(m_strName.size());
  // Each control or reserved character becomes one underscore, so "A/B." gives "A_B." here and
  // "A_B" once the final dot is cut.
  for (const QChar c : m_strName) out.append(c.unicode() < 0x20 || kUnsafe.contains(c) ? QChar('_') : c);
  out = out.trimmed();
  while (out.endsWith('.')) out.chop(1);
  // A name of dots alone is empty by now and gives "Unfiled"; ".x" still starts with a dot and
  // gives "Unfiled.x".
  if (out.isEmpty() || out.startsWith('.'))
    out = QStringLiteral("Unfiled") + (out.isEmpty() ? QString() : out);
  return out;
}

CCategoryMgr::CCategoryMgr() { Reset(); }

CCategoryMgr::CCategoryMgr(const CCategoryMgr& other) { *this = other; }

CCategoryMgr& CCategoryMgr::operator=(const CCategoryMgr& other) {
  if (this == &other) return *this;
  m_cats.clear();
  // Entries are cloned, so the two managers share no category and each can change or go away
  // without the other.
  for (const auto& c : other.m_cats) m_cats.push_back(std::make_unique<CCategory>(*c));
  return *this;
}

CCategoryMgr::~CCategoryMgr() = default;

void CCategoryMgr::Reset() {
  m_cats.clear();
  m_cats.push_back(std::make_unique<CCategory>(0, 0, QStringLiteral("Unfiled")));
}

void CCategoryMgr::DeleteAllCategories() { m_cats.clear(); }

int CCategoryMgr::GetFreeIndex() const {
  for (int i = 0; i < kMaxCategories; ++i) {
    CCategory* c = nullptr;
    if (FindIndex(i, c) != CatOK) return i;
  }
  return -1;
}

// Takes ownership of raw at once: a refused category is deleted as the error returns, so the
// caller must not touch the pointer after a failure.
CatError CCategoryMgr::Add(CCategory* raw) {
  std::unique_ptr<CCategory> cat(raw);
  if (!cat) return CatBadArgument;
  CCategory* found = nullptr;
  if (static_cast<int>(m_cats.size()) >= kMaxCategories) return CatFull;
  if (cat->GetName().isEmpty()) return CatBadArgument;
  if (FindName(cat->GetName(), found) == CatOK) return CatDuplicate;
  int index = cat->GetIndex();
  // Index -1 asks for the lowest free slot: with 0, 1 and 3 taken it becomes 2.
  if (index == -1) index = GetFreeIndex();
  if (index < 0 || index >= kMaxCategories) return CatBadArgument;
  if (FindIndex(index, found) == CatOK) return CatSlotTaken;
  cat->SetIndex(index);
  if (cat->GetID() < 0 || cat->GetID() > 255) return CatBadArgument;
  // Id 0 belongs to index 0; on another entry it means that no id has been given yet.
  if (cat->GetID() == 0 && index != 0) {
    // Ids made here start at 128 so they do not meet the small ids of a handheld.
    auto used = [this](int id) {
      CCategory* c = nullptr;
      return FindID(id, c) == CatOK;
    };
    int id = 128;
    while (id <= 255 && used(id)) ++id;
    if (id > 255) {
      id = 1;
      while (used(id)) ++id;
    }
    cat->SetID(id);
  }
  auto pos = std::lower_bound(m_cats.begin(), m_cats.end(), index,
                              [](const std::unique_ptr<CCategory>& c, int i) { return c->GetIndex() < i; });
  m_cats.insert(pos, std::move(cat));
  return CatOK;
}

CatError CCategoryMgr::Delete(int index) {
  for (auto it = m_cats.begin(); it != m_cats.end(); ++it) {
    if ((*it)->GetIndex() == index) {
      m_cats.erase(it);
      return CatOK;
    }
  }
  return CatNotFound;
}

CatError CCategoryMgr::Rename(int index, const QString& name) {
  CCategory* cat = nullptr;
  if (FindIndex(index, cat) != CatOK) return CatNotFound;
  if (name.trimmed().isEmpty()) return CatBadArgument;
  CCategory* other = nullptr;
  // Finding the entry itself is allowed, so a name can change in case alone, as from "work" to
  // "Work".
  if (FindName(name, other) == CatOK && other != cat) return CatDuplicate;
  cat->SetName(name);
  return CatOK;
}

CatError CCategoryMgr::FindName(const QString& name, CCategory*& out) const {
  // Stored names are cut to this length, so the wanted one is cut too; otherwise an overlong name
  // would miss its own stored form.
  const QString wanted = name.left(kMaxCategoryName);
  for (const auto& c : m_cats) {
    if (c->GetName().compare(wanted, Qt::CaseInsensitive) == 0) {
      out = c.get();
      return CatOK;
    }
  }
  out = nullptr;
  return CatNotFound;
}

CatError CCategoryMgr::FindID(int id, CCategory*& out) const {
  for (const auto& c : m_cats) {
    if (c->GetID() == id) {
      out = c.get();
      return CatOK;
    }
  }
  out = nullptr;
  return CatNotFound;
}

CatError CCategoryMgr::FindIndex(int index, CCategory*& out) const {
  for (const auto& c : m_cats) {
    if (c->GetIndex() == index) {
      out = c.get();
      return CatOK;
    }
  }
  out = nullptr;
  return CatNotFound;
}

CCategory* CCategoryMgr::GetAt(int position) const {
  if (position < 0 || position >= GetCount()) return nullptr;
  return m_cats[static_cast<size_t>(position)].get();
}

bool CCategoryMgr::operator==(const CCategoryMgr& other) const {
  if (m_cats.size() != other.m_cats.size()) return false;
  for (size_t i = 0; i < m_cats.size(); ++i) {
    const CCategory& a = *m_cats[i];
    const CCategory& b = *other.m_cats[i];
    if (a.GetIndex() != b.GetIndex() || a.GetID() != b.GetID() || a.GetName() != b.GetName() ||
        a.GetNameDirty() != b.GetNameDirty())
      return false;
  }
  return true;
}

}  // namespace rectables
