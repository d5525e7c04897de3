/*
 * Ties a document to the views that show it and tracks its title, path and modified state. The
 * link runs both ways: views_ and each view's document_ change together in AddView and RemoveView,
 * and either side's destructor undoes it. Derived classes supply the actual loading and saving.
 */
#include "platform/document.h"

#include <algorithm>

namespace platform {

HintObject::~HintObject() = default;

DocumentView::~DocumentView() {
  if (document_) document_->RemoveView(this);
}

Document::Document() = default;

Document::~Document() {
  // The views are not deleted here; clearing their pointer keeps a view that lives longer from
  // calling into a dead document.
  for (DocumentView* view : views_) view->document_ = nullptr;
}

void Document::AddView(DocumentView* view) {
  if (!view || view->document_ == this) return;
  if (view->document_) view->document_->RemoveView(view);
  views_.push_back(view);
  view->document_ = this;
}

void Document::RemoveView(DocumentView* view) {
  if (!view || view->document_ != this) return;
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  view->document_ = nullptr;
}

void Document::UpdateAllViews(DocumentView* sender, LPARAM hint, HintObject* hintObject) {
  // A view may leave (or close) while it is being told: walk a copy and skip the ones
  // that are no longer ours.
  const std::vector<DocumentView*> views = views_;
  for (DocumentView* view : views) {
    if (view == sender) continue;
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) continue;
    view->OnUpdate(sender, hint, hintObject);
  }
}

// The views must have been made with new. The loop ends because the view's destructor calls
// RemoveView.
void Document::DeleteViews() {
  while (!views_.empty()) delete views_.back();  // each leaves the list as it goes
}

void Document::SetTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit titleChanged(title_);
}

void Document::SetModifiedFlag(bool modified) {
  if (modified == modified_) return;
  modified_ = modified;
  emit modifiedChanged(modified_);
}

bool Document::OnNewDocument() {
  DeleteContents();
  path_.clear();
  SetModifiedFlag(false);
  return true;
}

bool Document::OnOpenDocument(const QString&) { return false; }

bool Document::OnSaveDocument(const QString&) { return false; }

bool Document::DoSave(const QString& path) {
  const QString target = path.isEmpty() ? path_ : path;
  // An empty path saves to the current one. path_ and the modified flag change after a successful
  // save, so a failure leaves both as they were.
  if (target.isEmpty() || !OnSaveDocument(target)) return false;
  path_ = target;
  SetModifiedFlag(false);
  return true;
}

void Document::DeleteContents() {}

bool Document::SaveModified() { return true; }

}  // namespace platform
