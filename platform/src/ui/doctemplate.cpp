#include "platform/doctemplate.h"

#include <algorithm>

#include "platform/dialog.h"
#include "platform/document.h"
#include "platform/frame.h"
#include "platform/view.h"

namespace platform {

DocTemplate::DocTemplate(uint32_t resourceId, DocumentFactory makeDocument, ViewFactory makeView)
    : resourceId_(resourceId), makeDocument_(std::move(makeDocument)), makeView_(std::move(makeView)) {}

DocTemplate::~DocTemplate() {
  while (!documents_.empty()) CloseDocument(documents_.back());
}

Document* DocTemplate::CreateNewDocument() {
  Document* document = makeDocument_ ? makeDocument_() : nullptr;
  if (!document) return nullptr;
  document->setDocTemplate(this);
  documents_.push_back(document);
  return document;
}

View* DocTemplate::CreateView(Document* document, QWidget* parent, int controlId) {
  View* view = makeView_ ? makeView_() : nullptr;
  if (!view) return nullptr;
  if (parent) view->setParent(parent);
  setControlId(view, controlId);
  if (document) document->AddView(view);
  if (auto* frame = dynamic_cast<FrameWindow*>(parent)) frame->addView(view);
  return view;
}

Document* DocTemplate::OpenDocumentFile(const QString& path) {
  Document* document = documents_.empty() ? CreateNewDocument() : documents_.front();
  if (!document) return nullptr;
  if (!document->SaveModified()) return nullptr;
  if (path.isEmpty()) {
    if (!document->OnNewDocument()) return nullptr;
  } else {
    if (!document->OnOpenDocument(path)) return nullptr;
    document->SetPathName(path);
    document->SetModifiedFlag(false);
  }
  for (DocumentView* view : std::vector<DocumentView*>(document->views())) {
    if (auto* v = dynamic_cast<View*>(view)) v->OnInitialUpdate();
  }
  return document;
}

void DocTemplate::CloseDocument(Document* document) {
  const auto found = std::find(documents_.begin(), documents_.end(), document);
  if (found == documents_.end()) return;
  documents_.erase(found);
  document->DeleteViews();
  document->DeleteContents();
  delete document;
}

}  // namespace platform
