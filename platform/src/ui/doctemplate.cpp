/*
 * Makes documents and views through two factories and owns the documents. OpenDocumentFile loads a
 * path, or starts anew, in the first document and then updates its views. CloseDocument takes a
 * document out of the list and ends it, and the destructor calls it until the list is empty.
 */
#include "platform/ui/doctemplate.h"

#include <algorithm>

#include "platform/document.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

namespace platform {

DocTemplate::DocTemplate(uint32_t resourceId, DocumentFactory makeDocument, ViewFactory makeView)
    : resourceId_(resourceId), makeDocument_(std::move(makeDocument)), makeView_(std::move(makeView)) {}

DocTemplate::~DocTemplate() {
  while (!documents_.empty()) CloseDocument(documents_.back().get());
}

std::vector<Document*> DocTemplate::documents() const {
  std::vector<Document*> out;
  out.reserve(documents_.size());
  for (const auto& document : documents_) out.push_back(document.get());
  return out;
}

Document* DocTemplate::CreateNewDocument() {
  std::unique_ptr<Document> made = makeDocument_ ? makeDocument_() : nullptr;
  if (!made) return nullptr;
  made->setDocTemplate(this);
  documents_.push_back(std::move(made));
  return documents_.back().get();
}

View* DocTemplate::CreateView(Document* document, QWidget* parent, int controlId) {
  std::unique_ptr<View> made = makeView_ ? makeView_() : nullptr;
  if (!made) return nullptr;
  // From here the widget parent owns it, and the document closes it with itself.
  View* view = made.release();
  if (parent) view->setParent(parent);
  setControlId(view, controlId);
  if (document) document->AddView(view);
  if (auto* frame = dynamic_cast<FrameWindow*>(parent)) frame->addView(view);
  return view;
}

Document* DocTemplate::OpenDocumentFile(const QString& path) {
  Document* document = documents_.empty() ? CreateNewDocument() : documents_.front().get();
  if (!document) return nullptr;
  // The old content is replaced below, so a refusal must stop here, before anything is touched.
  if (!document->SaveModified()) return nullptr;
  if (path.isEmpty()) {
    if (!document->OnNewDocument()) return nullptr;
  } else {
    if (!document->OnOpenDocument(path)) return nullptr;
    document->SetPathName(path);
    // Loading may have marked the document as changed, though it now matches the file.
    document->SetModifiedFlag(false);
  }
  // A copy is walked, so that a view added by OnInitialUpdate does not upset the loop.
  for (DocumentView* view : std::vector<DocumentView*>(document->views())) {
    if (auto* v = dynamic_cast<View*>(view)) v->OnInitialUpdate();
  }
  return document;
}

void DocTemplate::CloseDocument(Document* document) {
  const auto found = std::find_if(documents_.begin(), documents_.end(),
                                  [document](const auto& owned) { return owned.get() == document; });
  if (found == documents_.end()) return;
  // Taken out of the list first, so a second call for the same document during the closing finds
  // nothing and returns. The document itself is deleted at the end of this scope, after its views.
  const std::unique_ptr<Document> closing = std::move(*found);
  documents_.erase(found);
  closing->DeleteViews();
  closing->DeleteContents();
}

}  // namespace platform
